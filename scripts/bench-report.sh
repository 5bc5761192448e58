#!/usr/bin/env bash
# Runs every benchmark of vrillox-bench once, on this machine, and prints each
# figure beside its goal. Extra arguments go to vrillox-bench.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="$root/build/bench/vrillox-bench"
[[ -x "$bench" ]] || { echo "build first: scripts/test.sh or cmake --build build" >&2; exit 1; }
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json "$@" >&2
# The same frame bodies built for wasm (scripts/web.sh), run by node right
# after the native ones; and the page's bytes as a browser downloads them.
web="$root/build-web/game"
web_json=""
if [[ -x "$web/vrillox-bench-web" ]]; then
  web_json="$(mktemp)"
  trap 'rm -f "$json" "$web_json"' EXIT
  "$web/vrillox-bench-web" --benchmark_filter='^BM_(WorstGameFrame|Rollback8)$' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out="$web_json" --benchmark_out_format=json >&2
fi
page_bytes=""
if [[ -d "$web/page" ]]; then
  page_bytes=0
  while IFS= read -r -d '' file; do
    page_bytes=$((page_bytes + $(gzip -9c "$file" | wc -c)))
  done < <(find "$web/page" -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.data' \) -print0)
fi
# The page in headless chromium (tests/web/browser/figures.js, once the web
# tests have installed puppeteer-core) beside the real game under Xvfb.
page_json="" desktop_play=""
modules="$root/build/tests/web/browser/npm/node_modules"
if [[ -d "$web/page" && -d "$modules" ]]; then
  page_json="$(mktemp)"
  trap 'rm -f "$json" "$web_json" "$page_json"' EXIT
  NODE_PATH="$modules" node "$root/tests/web/browser/figures.js" --page "$web/page" >"$page_json"
  desktop_play="$("$root/scripts/measure-cost.sh" --seconds 10 |
    awk '/^play/ { play = 1 } play && /frame periods/ { print $6 " " $8; exit }')"
fi
python3 - "$json" "$web_json" "$page_bytes" "$page_json" "$desktop_play" <<'PY'
import json, sys
def medians(path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            runs[b["run_name"]] = b
    return runs
runs = medians(sys.argv[1])
webRuns = medians(sys.argv[2]) if sys.argv[2] else {}
def ms(name, runs=runs):
    b = runs.get(name) or runs.get(name + "/real_time")
    if not b: return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale
rows = []
def row(what, value, goal, ok):
    rows.append((what, value, goal, "met" if ok else "MISSED"))
ours, sdl, copy = ms("BM_PresentOurs"), ms("BM_PresentSdlBlit"), ms("BM_PresentMemcpy")
if None not in (ours, sdl, copy):
    row("present 640x480: ours / SDL blit / memcpy", f"{ours*1e3:.0f} / {sdl*1e3:.0f} / {copy*1e3:.0f} us",
        "ours <= SDL, <= 2x memcpy", ours <= sdl and ours <= 2 * copy)
frame = ms("BM_WorstGameFrame")
if frame is not None:
    row("worst game frame (stage 3, round 3, split)", f"{frame*1e3:.0f} us ({frame/16.667*100:.2f} % of 60 Hz)",
        "< 2 % (333 us)", frame < 0.02 * 16.667)
for name in ("BM_SetupStage1", "BM_SetupStage2", "BM_SetupStage3", "BM_SetupStage3Crowded"):
    t = ms(name)
    if t is not None:
        row("setupStage " + name.replace("BM_SetupStage", ""), f"{t:.2f} ms", "< 50 ms", t < 50)
cascade = ms("BM_GrowthCascade")
if cascade is not None:
    rows.append(("growth cascade, 512x512 all ripe", f"{cascade:.1f} ms", "(worst case, no goal)", ""))
title = ms("BM_TitlePageFrame")
if title is not None:
    row("title page frame with its text", f"{title*1e3:.0f} us", "< 1 ms", title < 1)
mix = runs.get("BM_Mixer14Voices")
if mix:
    f = mix["fraction_of_real_time"]
    row("mixer, 14 voices, 1 s of audio", f"{f*100:.2f} % of real time", "a fraction", f < 0.1)
snap, snapCopy = ms("BM_SnapshotSaveRestore"), ms("BM_SnapshotMemcpy")
if None not in (snap, snapCopy):
    row("snapshot save + restore, 512x512 / memcpy", f"{snap*1e3:.1f} / {snapCopy*1e3:.1f} us",
        "< 50 us, <= 2x memcpy", snap < 0.05 and snap <= 2 * snapCopy)
rollback = ms("BM_Rollback8")
if rollback is not None:
    row("online correction: worst scene back, 8 frames again", f"{rollback*1e3:.0f} us", "< 2 ms", rollback < 2)
start = ms("BM_StartupToFirstFrame")
if start is not None:
    row("vrillox-headless start to first frame", f"{start:.1f} ms", "< 200 ms", start < 200)
for name, what, most, aim in (("BM_WorstGameFrame", "worst game frame, wasm (node) / native", 2.2, " (aim 1.5x)"),
                              ("BM_Rollback8", "BM_Rollback8, wasm (node) / native", 1.5, "")):
    native, wasm = ms(name), ms(name, webRuns)
    if None not in (native, wasm):
        row(what, f"{wasm*1e3:.0f} / {native*1e3:.0f} us = {wasm/native:.2f}x", f"<= {most}x{aim}", wasm <= most * native)
if sys.argv[3]:
    total = int(sys.argv[3])
    row("page download, gzip -9 of html, js, wasm, data", f"{total/1e6:.2f} MB", "<= 1.5 MB", total <= 1.5e6)
if sys.argv[4]:
    page = json.load(open(sys.argv[4]))
    play = page["play"]
    if sys.argv[5]:
        # Both sit at 15 and 16 ms, so a median may fall on either: the means say more.
        desktop, desktopMean = (float(v) for v in sys.argv[5].split())
        row("play frame period, page / desktop (medians; means)",
            f"{play['median']:.2f} / {desktop:.2f}; {play['mean']:.2f} / {desktopMean:.2f} ms",
            "within 0.5 ms", abs(play["median"] - desktop) <= 0.5)
    row("play frame period in the page, 95th percentile", f"{play['p95']:.2f} ms", "< 17 ms", play["p95"] < 17)
    rows.append(("page's main thread busy in play", f"{play['mainThreadShare']*100:.1f} %", "(no goal)", ""))
    row("page's first picture after its navigation began", f"{page['firstPictureMs']:.0f} ms", "< 500 ms",
        page["firstPictureMs"] < 500)
width = max(len(r[0]) for r in rows)
vwidth = max(len(r[1]) for r in rows)
for what, value, goal, verdict in rows:
    print(f"{what:<{width}}  {value:<{vwidth}}  goal {goal:<26} {verdict}")
PY
