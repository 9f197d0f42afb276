#!/usr/bin/env bash
# Installs what is missing, builds, and starts the webcam reader with the
# arguments given (for example: scripts/run.sh --source picture.png).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

if [ -x build/default/app/ruvwebcamqr ]; then
  exec build/default/app/ruvwebcamqr "$@"
elif [ -x build/default/cli/ruvqr-scan ]; then
  echo "run.sh: the window is not built yet; starting the command-line scanner instead." >&2
  exec build/default/cli/ruvqr-scan "$@"
else
  echo "run.sh: nothing to start yet: neither the window nor ruvqr-scan has been built." >&2
  exit 1
fi
