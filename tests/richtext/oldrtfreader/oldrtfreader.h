// The RTF reader before its split, under its own name so that both link into one test.
#pragma once

#include "rtf.h"

namespace oldrtf {

bool read(const QByteArray& bytes, QTextDocument& document,
          const rtf::AttachmentLookup& lookup = {});

} // namespace oldrtf
