#!/usr/bin/env bash
# Installs whatever of the build's Debian packages (and those named as arguments) is missing:
# nothing is asked of apt-get when all are there, so a normal account needs sudo only the first time.
set -euo pipefail
pkgs=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libacl1-dev "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "these Debian packages are missing: ${missing[*]}" >&2
    echo "installing them needs root, and sudo is not installed: install them as root" >&2
    echo "(apt-get install ${missing[*]}), or install sudo and give this account its rights." >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
