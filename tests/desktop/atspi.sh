#!/usr/bin/env bash
# Runs atspi_tree.py with Debian's own Python, the one python3-pyatspi is installed for (a
# python3 found first on PATH may be another one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/atspi_tree.py" "$@"
