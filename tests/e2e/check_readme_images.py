"""Fails when the README shows a picture that is not in the source tree.

    check_readme_images.py README.md
"""

import os
import re
import sys


def main(readme):
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    images = re.findall(r"!\[[^\]]*\]\(([^)\s]+)", text) + re.findall(r'<img[^>]*src="([^"]+)"', text)
    if not images:
        sys.exit(f"{readme} shows no picture")
    folder = os.path.dirname(os.path.abspath(readme))
    missing = [i for i in images if not os.path.isfile(os.path.join(folder, i))]
    if missing:
        sys.exit(f"{readme} shows missing pictures: {', '.join(missing)}")
    print(f"{len(images)} pictures, all present")


if __name__ == "__main__":
    main(sys.argv[1])
