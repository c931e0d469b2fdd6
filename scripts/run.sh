#!/usr/bin/env bash
# Builds the programs and starts Zornikas, the generator tool, on its sample project; a program
# named as the first argument is started instead (further arguments go to it): `kobix` starts the
# video-rental program, `mefra` the order-entry program, `dervalt` the personnel-change program,
# `walnu` the customer-master program and `hovak2` the item-name dictionary editor, each on its
# sample data.
set -euo pipefail
# Relative file names among the arguments name files of the caller's folder: the program is
# started there.
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD
# xdg-utils: the desktop's viewer of Zornikas's log (xdg-open).
bash scripts/deps.sh qt6-base-dev libxcb1-dev fonts-ipafont-gothic xdg-utils
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_QT=ON >/dev/null
cmake --build build -j "$(nproc)"

# Kobix keeps its data files in its own folder: build/kobix holds the program, its help text and
# the sample data. Data files already there are kept as they are, so the slips written in earlier
# runs are never lost.
folder=build/kobix
mkdir -p "$folder"
cp --remove-destination build/apps/video-rental/kobix build/apps/video-rental/AppOprtH-200.txt "$folder/"
build/apps/video-rental/kobix_sample_data "$folder"

# Mefra likewise: build/mefra holds the program, its help text and its data files, the sample data laid out once
# and data files already there kept as they are.
mefra=build/mefra
mkdir -p "$mefra"
cp --remove-destination build/apps/order-entry/mefra build/apps/order-entry/AppOprtH-100.txt "$mefra/"
build/apps/order-entry/mefra_sample_data "$mefra"

# Dervalt likewise, from build/dervalt.
dervalt=build/dervalt
mkdir -p "$dervalt"
cp --remove-destination build/apps/personnel/dervalt build/apps/personnel/AppOprtH-400.txt "$dervalt/"
build/apps/personnel/dervalt_sample_data "$dervalt"

# Walnu likewise, from build/walnu.
walnu=build/walnu
mkdir -p "$walnu"
cp --remove-destination build/apps/customer/walnu build/apps/customer/AppOprtH-300.txt "$walnu/"
build/apps/customer/walnu_sample_data "$walnu"

# Hovak2 likewise, from build/hovak2: the program, its help text, the sample dictionary Hovak.Dct and
# the reserved words KeyWd.Dct.
hovak2=build/hovak2
mkdir -p "$hovak2"
cp --remove-destination build/tools/item-dictionary/hovak2 build/tools/item-dictionary/AppOprtH-600.txt "$hovak2/"
build/tools/item-dictionary/hovak2_sample_data "$hovak2"

# Zornikas keeps its settings file, FuncKey.TXT and log in its own folder, build/zornikas, and works
# on the copy of the sample project in build/zornikas/sample. The sample is kept in the source tree
# as UTF-8 text; the tool reads CP932 with CR LF. Files already there are kept as they are, so the
# summary files generated and the edits made in earlier runs are never lost.
tool=build/zornikas
mkdir -p "$tool/sample"
cp --remove-destination build/generator/screens/zornikas build/generator/screens/AppOprtH-500.txt "$tool/"
lay_out() {
  [ -e "$2" ] && return 0
  sed 's/\r*$/\r/' "$1" | iconv -f UTF-8 -t CP932 >"$2.new"
  mv "$2.new" "$2"
}
for file in ZORNIKA.INI FuncKey.TXT; do lay_out "generator/sample/$file" "$tool/$file"; done
for file in generator/sample/project/*; do lay_out "$file" "$tool/sample/${file##*/}"; done

program=${1:-zornikas}
(($#)) && shift
folder=$root/$folder mefra=$root/$mefra dervalt=$root/$dervalt walnu=$root/$walnu hovak2=$root/$hovak2 tool=$root/$tool
# Without a desktop Qt can only abort; say plainly what is missing instead.
if [ -z "${DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "$program needs a desktop display, and DISPLAY is not set: the build is done; run this" >&2
  echo "command again from a terminal of a desktop session (or over ssh -X)." >&2
  exit 1
fi
if [ "$program" = kobix ]; then
  cd "$caller"
  exec "$folder/kobix" "$@"
fi
if [ "$program" = mefra ]; then
  cd "$caller"
  exec "$mefra/mefra" "$@"
fi
if [ "$program" = dervalt ]; then
  cd "$caller"
  exec "$dervalt/dervalt" "$@"
fi
if [ "$program" = walnu ]; then
  cd "$caller"
  exec "$walnu/walnu" "$@"
fi
if [ "$program" = hovak2 ]; then
  cd "$caller"
  exec "$hovak2/hovak2" "$@"
fi
# Gorvina removes an installed copy: it works on a sample remade under build/gorvina each time,
# with XDG_DATA_HOME pointed there, so its menu entries are the sample's and a person's own menu
# is never touched.
if [ "$program" = gorvina ]; then
  rm -rf build/gorvina
  mkdir -p build/gorvina/data
  export XDG_DATA_HOME="$root/build/gorvina/data"
  build/removal/gorvina_sample "$root/build/gorvina/install" >/dev/null
  (($#)) || set -- "$root/build/gorvina/install"
  cd "$caller"
  exec "$root/build/removal/gorvina" "$@"
fi
# "/tool ": the project is analysed at once, without the file dialog.
if [ "$program" = zornikas ]; then
  (($#)) || set -- /tool "$tool/sample/QUOTE.VBP"
  cd "$caller"
  exec "$tool/zornikas" "$@"
fi
exe=$(find build -path build/kobix -prune -o -path build/mefra -prune -o -path build/dervalt -prune -o -path build/walnu -prune -o -path build/hovak2 -prune -o -path build/zornikas -prune -o -path build/gorvina -prune -o -name "$program" -type f -perm -u+x -print | head -n 1)
[ -n "$exe" ] || { echo "no program named $program was built" >&2; exit 1; }
cd "$caller"
exec "$root/$exe" "$@"
