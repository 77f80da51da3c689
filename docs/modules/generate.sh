#!/usr/bin/env bash
# Draws docs/modules/modules.svg from the build: CMake's dependency graph of the project's modules,
# without its legend, outside libraries in grey, and with the edges that another path already
# implies taken out (tred), so the picture shows each module's direct layer below.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/CMakeGraphVizOptions.cmake" "$work/"
(cd "$work" && cmake -S "$root" -B "$work" -G Ninja --graphviz="$work/graph.dot" >/dev/null)
# Drop the legend block, shorten trellis_X to X, grey the outside libraries, lay out bottom-up.
sed -e '/subgraph clusterLegend/,/^}/d' \
    -e 's/label = "trellis_\([a-z]*\)", shape = hexagon/label = "\1", shape = box, style = "rounded,filled", fillcolor = "#dbe8f6"/' \
    -e 's/shape = \(pentagon\|septagon\|doubleoctagon\|octagon\)/shape = box, fontcolor = grey40, color = grey60/' \
    -e 's/^digraph \(.*\) {/digraph \1 {\n  rankdir = BT;/' \
    "$work/graph.dot" > "$work/clean.dot"
tred "$work/clean.dot" > "$work/reduced.dot"
dot -Tsvg "$work/reduced.dot" -o "$here/modules.svg"
echo "wrote $here/modules.svg"
