#!/bin/sh
# Times `vexmira-tool info` on the animations the frame benchmark writes
# (256 x 256, 50, 100 and 200 frames). Run by hand after building:
#   bench/frame_tool_timing.sh [BUILD_DIR] [FOLDER_FOR_THE_FILES]
# The time should grow in step with the frame count.
set -eu
build=${1:-build}
folder=${2:-${TMPDIR:-/tmp}/vexmira-frame-bench}
"$build/bench/vexmira-frame-bench" --files "$folder" --write-only
for frames in 50 100 200; do
    /usr/bin/time -f "$frames frames: %e s, peak %M KiB" "$build/vexmira-tool" info "$folder/anim-$frames.gif" 2>&1 >/dev/null
done
