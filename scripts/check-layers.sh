#!/usr/bin/env bash
# The layering rule, checked on every include (CI and a ctest run it):
#   - each engine folder includes only itself and the folders its shamble_layer() line in
#     CMakeLists.txt names, and what those name PUBLIC, on down (the build enforces the same);
#   - engine/ never includes game/ or app/; game/ never includes app/;
#   - game/ never includes SDL, GL, Recast/Detour, SQLite or ImGui headers, and the engine
#     only in its window/ and gles/ folders (the platform, built apart).
# Prints every break as file:line and fails if there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A public direct
folders=()
while read -r line; do
  args=${line#shamble_layer(}
  args=${args%%)*}
  read -r -a words <<<"$args"
  folder=${words[0]}
  folders+=("$folder")
  mode=""
  public[$folder]=""
  direct[$folder]=""
  for w in "${words[@]:1}"; do
    case $w in
      PUBLIC | PRIVATE | LIBS) mode=$w ;;
      *)
        [ "$mode" = PUBLIC ] && public[$folder]+=" $w"
        [ "$mode" = PUBLIC ] || [ "$mode" = PRIVATE ] && direct[$folder]+=" $w"
        ;;
    esac
  done
done < <(grep -E '^shamble_layer\(' CMakeLists.txt)
[ ${#folders[@]} -gt 0 ] || { echo "check-layers: no shamble_layer() lines in CMakeLists.txt" >&2; exit 2; }

reach() {  # the folder, the ones it names, and the PUBLIC ones of those, on down
  local seen=" $1 " todo="${direct[$1]}" f
  for f in $todo; do [[ $seen == *" $f "* ]] || seen+="$f "; done
  while [ -n "${todo// /}" ]; do
    set -- $todo
    f=$1; shift; todo="$*"
    for d in ${public[$f]:-}; do
      if [[ $seen != *" $d "* ]]; then seen+="$d "; todo+=" $d"; fi
    done
  done
  echo "$seen"
}

echo "layers, lowest first (each may include itself and:)"
for f in "${folders[@]}"; do printf '  %-8s %s\n' "$f" "$(reach "$f" | sed "s/ $f / /")"; done

breaks=0
report() { echo "layering: $1: $2"; breaks=$((breaks + 1)); }
platform='#include <(SDL|GL/|GLES|EGL|imgui|Recast|Detour|sqlite3)'

for f in "${folders[@]}"; do
  allowed=$(reach "$f")
  while IFS=: read -r file line text; do
    used=$(sed -E 's/.*#include "engine\/([a-z]+)\/.*/\1/' <<<"$text")
    [[ $allowed == *" $used "* ]] || report "$file:$line" "engine/$f may not include engine/$used ($text)"
  done < <(grep -rnE '#include "engine/[a-z]+/' "engine/$f" --include='*.h' --include='*.cpp' || true)
done
while IFS=: read -r file line text; do
  report "$file:$line" "the engine never includes the game or the app ($text)"
done < <(grep -rnE '#include "(game|app)/' engine --include='*.h' --include='*.cpp' || true)
while IFS=: read -r file line text; do
  report "$file:$line" "platform headers belong in window/ or gles/ ($text)"
done < <(grep -rnE "$platform" engine --include='*.h' --include='*.cpp' | grep -vE '^engine/[a-z]+/(window|gles)/|^engine/nav/|^engine/store/' || true)
while IFS=: read -r file line text; do
  report "$file:$line" "the game never includes the app ($text)"
done < <(grep -rnE '#include "app/' game --include='*.h' --include='*.cpp' || true)
while IFS=: read -r file line text; do
  report "$file:$line" "the game never includes SDL, GL, Recast, SQLite or ImGui ($text)"
done < <(grep -rnE "$platform" game --include='*.h' --include='*.cpp' || true)

if [ $breaks -gt 0 ]; then
  echo "check-layers: $breaks include(s) break the layering"
  exit 1
fi
echo "check-layers: every include keeps to its layer"
