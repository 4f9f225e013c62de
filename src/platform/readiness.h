// Whether a socket or pipe has something to read, asked without reading it
// and without waiting.
#pragma once

namespace readiness {

// True when `descriptor` would deliver data (or a connection, for a listening
// socket) at once. Never takes anything in: the event loop's own notifier may
// have seen the same readiness and will read it. False for a negative
// descriptor and where the system cannot tell.
[[nodiscard]] bool readableNow(long long descriptor);

} // namespace readiness
