#!/usr/bin/env bash
# Runs every benchmark program of a build and prints each figure next to its baseline (measured in
# the same run) and its target. Full tables and JSON go to <build>/bench-results/.
#
#   bench/run-all.sh [BUILD_DIR]        default: build/release (configure with the release preset)
#
# Missed targets are reported, not failed: the exit status is non-zero only when a program could
# not run. Needs jq and awk.
set -uo pipefail

build=${1:-build/release}
bin="$build/bench"
out="$build/bench-results"
if [[ ! -d "$bin" ]]; then
    echo "no benchmark programs in $bin: configure and build with 'cmake --preset release' first" >&2
    exit 1
fi
command -v jq >/dev/null || { echo "run-all.sh needs jq" >&2; exit 1; }
mkdir -p "$out"

# The start-up benchmark spawns the executable of this build unless told otherwise.
export TRELLIS_EXECUTABLE="${TRELLIS_EXECUTABLE:-$build/src/app/trellis}"

# Per-program flags. The engine micro-benchmarks warm up, then take the median of five
# repetitions (the baseline runs first, on a fresh heap and a cold core otherwise); the
# start-up and write benchmarks fix their own iteration counts.
flags_for() {
    case "$1" in
        bench_update) echo "--benchmark_min_time=0.2 --benchmark_min_warmup_time=0.05 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true" ;;
        bench_scheduler) echo "--benchmark_min_time=0.1 --benchmark_min_warmup_time=0.05 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true" ;;
        bench_preferences) echo "--benchmark_min_time=0.2" ;;
        bench_gameplay) echo "--benchmark_min_time=0.2 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true" ;;
        bench_adsframe) echo "--benchmark_repetitions=5 --benchmark_report_aggregates_only=true" ;;
        bench_navigation) echo "--benchmark_min_time=0.2 --benchmark_min_warmup_time=0.05 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true" ;;
        # The loads fix their own iteration counts (a fresh engine each); no repetitions, so
        # first_ms stays the process's first open of each scene.
        bench_sceneload) echo "--benchmark_min_time=0.2" ;;
        bench_window) echo "--benchmark_repetitions=3 --benchmark_report_aggregates_only=true" ;;
        bench_characters) echo "" ;;
        bench_disco) echo "--benchmark_repetitions=5 --benchmark_report_aggregates_only=true" ;;
        *) echo "" ;;
    esac
}

# The analytics drain runs against a Firestore emulator of their own, started here when gcloud can.
emulator_state="$out/firestore-emulator"
if [[ -z "${TRELLIS_BENCH_EMULATOR:-}" ]]; then
    if "$(dirname "$0")/../tests/firestore/emulator.sh" start "$emulator_state" >/dev/null 2>"$out/emulator.err"; then
        TRELLIS_BENCH_EMULATOR=$(cat "$emulator_state/host")
        export TRELLIS_BENCH_EMULATOR
        trap '"$(dirname "$0")/../tests/firestore/emulator.sh" stop "$emulator_state"' EXIT
    else
        echo "the Firestore emulator can't run here ($(tail -1 "$out/emulator.err")): the analytics drain is not measured"
    fi
fi

failed=0
programs=()
for exe in "$bin"/bench_*; do
    [[ -x "$exe" && -f "$exe" ]] || continue
    name=$(basename "$exe")
    programs+=("$name")
    rm -f "$out/$name.json"  # a program that fails must not leave an old run's figures behind
    # The window's benchmark draws: without a display it runs under a virtual one.
    wrap=()
    [[ $name == bench_window && -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null &&
        wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
    # shellcheck disable=SC2046
    if ! "${wrap[@]}" "$exe" $(flags_for "$name") --benchmark_out="$out/$name.json" --benchmark_out_format=json \
        >"$out/$name.txt" 2>&1; then
        echo "$name FAILED; its output:" >&2
        tail -20 "$out/$name.txt" >&2
        failed=1
    fi
done

# value PROGRAM RUN_NAME FIELD: the median of the repetitions when there are any, else the run
# itself; "error: ..." when the benchmark skipped itself, "-" when it is missing.
value() {
    local file="$out/$1.json"
    [[ -s "$file" ]] || { echo "-"; return; }
    jq -r --arg n "$2" --arg f "$3" '
        [.benchmarks[] | select(.run_name == $n)] as $r
        | (($r | map(select(.aggregate_name == "median")) | first)
           // ($r | map(select(.run_type == "iteration")) | first)) as $b
        | if $b == null then "-"
          elif ($b.error_occurred // false) then "error: " + $b.error_message
          elif $b[$f] == null then "-"
          else ($b[$f] | tostring) end' "$file"
}
# Nanoseconds per item (object updated, routine resumed) from items_per_second.
per_item() {
    local ips
    ips=$(value "$1" "$2" items_per_second)
    [[ $ips == -* || $ips == error* ]] && { echo "$ips"; return; }
    awk -v v="$ips" 'BEGIN { printf "%.2f", 1e9 / v }'
}
is_number() { [[ $1 =~ ^[0-9]+(\.[0-9]*)?([eE][+-]?[0-9]+)?$ ]]; }
fmt() { is_number "$1" && awk -v v="$1" -v p="${2:-2}" 'BEGIN { printf "%.*f", p, v }' || echo "$1"; }
ratio() { is_number "$1" && is_number "$2" && awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }' || echo "-"; }
# verdict VALUE TARGET: met, or missed by how much.
verdict() {
    is_number "$1" || { echo "not measured"; return; }
    awk -v v="$1" -v t="$2" 'BEGIN { if (v <= t) printf "met"; else printf "MISSED by %.0f%%", (v / t - 1) * 100 }'
}
# at_least VALUE TARGET: met, or missed by how much, for a figure that must reach its target.
at_least() {
    is_number "$1" || { echo "not measured"; return; }
    awk -v v="$1" -v t="$2" 'BEGIN { if (v + 0 >= t) printf "met"; else printf "MISSED by %.0f%%", (1 - v / t) * 100 }'
}
row() { printf '  %-52s %10s %10s %8s   %s\n' "$@"; }
header() { echo; echo "$1"; row "" "figure" "baseline" "ratio" "target"; }

# The machine line, as bench/README.md records it.
cache="$build/CMakeCache.txt"
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache" 2>/dev/null)
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" 2>/dev/null)
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores," \
     "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
     "$(${cxx:-c++} --version 2>/dev/null | head -1), ${build_type:-?} build, $(date -u '+%Y-%m-%d %H:%M UTC')," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"

# --- 1. update dispatch ---
if [[ " ${programs[*]} " == *" bench_update "* ]]; then
    bare=$(per_item bench_update BM_Bare_VirtualLoop)
    header "Update dispatch, 10 000 components with a trivial update() (ns per object; baseline: bare virtual loop)"
    row "bare virtual loop (unique_ptr<Base>)" "$bare" "" "" ""
    for b in BM_Engine_RunPhaseUpdate:"engine World::runPhase(kUpdate)" BM_Engine_Frame:"engine Engine::frame, nothing else live"; do
        v=$(per_item bench_update "${b%%:*}")
        r=$(ratio "$v" "$bare")
        row "${b#*:}" "$v" "$bare" "$r" "<= 2.00x: $(verdict "${r%x}" 2)"
    done
    for b in BM_Diag_VirtualLoopSized/64:"diag: bare loop, 64-byte objects" \
             BM_Diag_VirtualLoopSized/136:"diag: bare loop, 136-byte objects (component-sized)" \
             BM_Diag_VirtualLoopOverEngineComponents:"diag: plain virtual loop, engine's components" \
             BM_Diag_RunPhaseUpdateArenaComponents:"diag: runPhase, components from an arena"; do
        v=$(per_item bench_update "${b%%:*}")
        row "${b#*:}" "$v" "$bare" "$(ratio "$v" "$bare")" ""
    done
fi

# --- 2. scheduler ---
if [[ " ${programs[*]} " == *" bench_scheduler "* ]]; then
    header "Scheduler, 100 000 pending game-time waits, none due (ns; baseline: no waits)"
    for b in BM_Scheduler_TickIdle:"Scheduler::tick()" BM_Engine_FrameIdle:"Engine::frame, nothing else live"; do
        v=$(value bench_scheduler "${b%%:*}/100000" real_time)
        base=$(value bench_scheduler "${b%%:*}/0" real_time)
        row "${b#*:}" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" "<= 1000 ns: $(verdict "$v" 1000)"
    done
    header "Scheduler, cost per resume (ns; baseline: bare coroutines, naive heap)"
    for n in 10000 100000; do
        v=$(per_item bench_scheduler "BM_Scheduler_NextFrameResume/$n")
        base=$(per_item bench_scheduler "BM_Bare_CoroutineResume/$n")
        row "NextFrame loop, $n routines" "$v" "$base" "$(ratio "$v" "$base")" "<= 100 ns: $(verdict "$v" 100)"
    done
    for n in 1000 10000 100000; do
        v=$(per_item bench_scheduler "BM_Scheduler_TimedResume/$n")
        base=$(per_item bench_scheduler "BM_Bare_HeapResume/$n")
        row "WaitForSeconds, $n pending, 1/60 due a frame" "$v" "$base" "$(ratio "$v" "$base")" "<= 100 ns: $(verdict "$v" 100)"
    done
    for n in 1000 10000 100000; do
        v=$(per_item bench_scheduler "BM_Diag_WheelResume/$n")
        base=$(per_item bench_scheduler "BM_Bare_HeapResume/$n")
        row "diag: timing wheel, $n pending" "$v" "$base" "$(ratio "$v" "$base")" ""
    done
fi

# --- 3. start-up ---
if [[ " ${programs[*]} " == *" bench_startup "* ]]; then
    t="BM_Trellis_StartToMainMenu/iterations:20/manual_time"
    b="BM_Bare_SpawnTrue/iterations:20/manual_time"
    header "Start-up, launch to the main menu's first frame and exit, headless, 20 runs (baseline: /bin/true)"
    ms=$(value bench_startup "$t" median_ms)
    if [[ $ms == error* ]]; then
        row "trellis" "skipped" "" "" "${ms#error: }"
    else
        base=$(value bench_startup "$b" median_ms)
        row "wall, median (ms)" "$(fmt "$ms")" "$(fmt "$base")" "$(ratio "$ms" "$base")" "<= 15 ms: $(verdict "$ms" 15)"
        mx=$(value bench_startup "$t" max_ms)
        row "wall, slowest run (ms)" "$(fmt "$mx")" "$(fmt "$(value bench_startup "$b" max_ms)")" "" ""
        rss=$(value bench_startup "$t" peak_rss_MiB)
        base=$(value bench_startup "$b" peak_rss_MiB)
        row "peak RSS (MiB)" "$(fmt "$rss")" "$(fmt "$base")" "$(ratio "$rss" "$base")" "<= 15 MiB: $(verdict "$rss" 15)"
    fi
fi

# --- 4. preferences ---
if [[ " ${programs[*]} " == *" bench_preferences "* ]]; then
    w="BM_PrefsDurableWrite/iterations:20000/real_time"
    header "Preferences (durable write one at a time, 20 000 writes; cached read vs unordered_map)"
    p99=$(value bench_preferences "$w" p99_us)
    row "durable write p99 (us)" "$(fmt "$p99")" "" "" "<= 50 us: $(verdict "$p99" 50)"
    row "durable write p50 / max (us)" "$(fmt "$(value bench_preferences "$w" p50_us)")" \
        "$(fmt "$(value bench_preferences "$w" max_us)" 0)" "" ""
    rd=$(value bench_preferences BM_PrefsRead real_time)
    base=$(value bench_preferences BM_BaselineMapRead real_time)
    row "cached read (ns)" "$(fmt "$rd")" "$(fmt "$base")" "$(ratio "$rd" "$base")" "<= 50 ns: $(verdict "$rd" 50)"
fi

# --- 5. a gameplay frame, level 0 ---
if [[ " ${programs[*]} " == *" bench_gameplay "* ]]; then
    f200="BM_GamePlay_Frame/200/iterations:3000"
    f0="BM_GamePlay_Frame/0/iterations:3000"
    header "Gameplay frame, level 0 in play, navigation line showing (us per frame; baseline: the same frame, no extra characters)"
    v=$(value bench_gameplay "$f200" frame_us)
    base=$(value bench_gameplay "$f0" frame_us)
    row "frame, 200 background characters" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" "<= 300 us: $(verdict "$v" 300)"
    row "frame, no extra characters (the level's own 5)" "$(fmt "$base")" "" "" ""
    for c in physics_us:"  physics (PhysicsWorld::step)" nav_us:"  navigation line path recomputation" \
             update_us:"  update phase (navigation line included)" fixed_us:"  starts + fixedUpdate phase" \
             late_us:"  routines + lateUpdate phase" end_us:"  end of frame"; do
        v=$(value bench_gameplay "$f200" "${c%%:*}")
        base=$(value bench_gameplay "$f0" "${c%%:*}")
        row "${c#*:}" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" ""
    done
    v=$(value bench_gameplay "$f200" recompute_us)
    row "  one path recomputation, in the frame (us)" "$(fmt "$v")" "$(fmt "$(value bench_gameplay "$f0" recompute_us)")" "" ""
    row "diag: one path recomputation alone (us)" "$(fmt "$(value bench_gameplay BM_Diag_NavLineRecompute real_time)")" "" "" ""

    l="BM_GamePlay_Level0ToComplete/iterations:5/manual_time"
    b="BM_Bare_EmptyFrames/iterations:5/manual_time"
    header "Level 0, load to the result scene, headless (baseline: as many empty engine frames)"
    gx=$(value bench_gameplay "$l" game_x)
    row "game seconds per wall second" "$(fmt "$gx" 0)" "$(fmt "$(value bench_gameplay "$b" game_x)" 0)" "" ">= 1000x: $(at_least "$gx" 1000)"
    row "real seconds per wall second" "$(fmt "$(value bench_gameplay "$l" real_x)" 0)" "$(fmt "$(value bench_gameplay "$b" real_x)" 0)" "" ""
    row "game seconds per wall second, after the load" "$(fmt "$(value bench_gameplay "$l" play_game_x)" 0)" "" "" ""
    w=$(value bench_gameplay "$l" wall_ms)
    base=$(value bench_gameplay "$b" wall_ms)
    row "wall time of the run (ms)" "$(fmt "$w")" "$(fmt "$base" 3)" "$(ratio "$w" "$base")" ""
    row "  of which load + first frame (ms)" "$(fmt "$(value bench_gameplay "$l" load_ms)")" "" "" ""
    row "  of which navigation mesh build (ms)" "$(fmt "$(value bench_gameplay "$l" navbuild_ms)")" "" "" ""
    row "simulated game seconds" "$(fmt "$(value bench_gameplay "$l" game_s)")" "" "" ""
    row "simulated real seconds (frames / 60)" "$(fmt "$(value bench_gameplay "$l" real_s)")" "" "" ""
    row "frames" "$(fmt "$(value bench_gameplay "$l" frames)" 0)" "$(fmt "$(value bench_gameplay "$b" frames)" 0)" "" ""
fi

# --- 5a. the whole game, autoplayed ---
if [[ " ${programs[*]} " == *" bench_autoplay "* ]]; then
    a="BM_Autoplay_WholeGame/iterations:3/manual_time"
    l="BM_GamePlay_Level0ToComplete/iterations:5/manual_time"
    header "The whole game autoplayed, age gate to the last result screen, headless (baseline: level 0 alone, section 5)"
    gx=$(value bench_autoplay "$a" game_x)
    base=$(value bench_gameplay "$l" game_x)
    row "game seconds per wall second" "$(fmt "$gx" 0)" "$(fmt "$base" 0)" "$(ratio "$gx" "$base")" ">= 1000x: $(at_least "$gx" 1000)"
    row "real seconds per wall second" "$(fmt "$(value bench_autoplay "$a" real_x)" 0)" "$(fmt "$(value bench_gameplay "$l" real_x)" 0)" "" ""
    row "game seconds per CPU second of the process" "$(fmt "$(value bench_autoplay "$a" game_x_cpu)" 0)" "" "" "(the machine's load left out)"
    row "wall time / CPU time of the run (ms)" "$(fmt "$(value bench_autoplay "$a" wall_ms)" 0)" "$(fmt "$(value bench_autoplay "$a" cpu_ms)" 0)" "" ""
    row "simulated game / real seconds" "$(fmt "$(value bench_autoplay "$a" game_s)" 1)" "$(fmt "$(value bench_autoplay "$a" real_s)" 1)" "" ""
    row "levels won" "$(fmt "$(value bench_autoplay "$a" levels)" 0)" "" "" ""
    row "peak RSS (MiB); before the first run" "$(fmt "$(value bench_autoplay "$a" peak_rss_MiB)" 1)" "$(fmt "$(value bench_autoplay "$a" rss_before_MiB)" 1)" "" "reported"
fi

# --- 5b. the ad system's cost to a gameplay frame ---
if [[ " ${programs[*]} " == *" bench_adsframe "* ]]; then
    none="BM_AdsFrame/0/iterations:20000"
    header "Gameplay frame, level 0 in play, with the ad system live (us per frame; baseline: the same frame, no ad object)"
    base=$(value bench_adsframe "$none" frame_us)
    for b in 1:"frame, ad object and simulated networks live" 2:"frame, live, an interstitial asked each second"; do
        run="BM_AdsFrame/${b%%:*}/iterations:20000"
        v=$(value bench_adsframe "$run" frame_us)
        r=$(ratio "$v" "$base")
        row "${b#*:}" "$(fmt "$v")" "$(fmt "$base")" "$r" "<= 1.05x: $(verdict "${r%x}" 1.05)"
        row "  ad requests during the timed frames" "$(fmt "$(value bench_adsframe "$run" requests)" 0)" "" "" ""
    done
    v=$(value bench_adsframe "BM_AdsFrame/3/iterations:20000" frame_us)
    row "frame, ad object and the promotion object live" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" "reported"
fi

# --- 5c. a disco frame ---
if [[ " ${programs[*]} " == *" bench_disco "* ]]; then
    header "Disco frame, the dance running (us per frame; baseline: the same scene, nobody tapping)"
    v=$(value bench_disco "BM_Disco_Frame/1/iterations:3000" frame_us)
    base=$(value bench_disco "BM_Disco_Frame/0/iterations:3000" frame_us)
    row "frame, the dance button tapped every frame" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" "report only"
fi

# --- 6. navigation ---
if [[ " ${programs[*]} " == *" bench_navigation "* ]]; then
    header "Navigation, 100 x 100 m floor, a dozen walls (ns per query; baselines: nearest polygon, straight line)"
    v=$(per_item bench_navigation BM_Nav_PathQuery)
    np=$(per_item bench_navigation BM_Bare_NearestPolygon)
    sl=$(per_item bench_navigation BM_Bare_StraightLine)
    row "NavMesh::calculatePath, 64 fixed pairs" "$v" "$np" "$(ratio "$v" "$np")" "vs nearest polygon"
    row "" "" "$sl" "$(ratio "$v" "$sl")" "vs straight line"
    row "  corners per path / found" "$(fmt "$(value bench_navigation BM_Nav_PathQuery corners)" 1)" "$(fmt "$(value bench_navigation BM_Nav_PathQuery found)")" "" ""
    header "Navigation, NavMesh::build() (ms; by cell size and floor side)"
    for a in 30/40 25/100 30/100 40/100 50/100; do
        v=$(value bench_navigation "BM_Nav_Build/${a%%/*}/${a#*/}" real_time)
        row "cell ${a%%/*} cm, floor ${a#*/} m ($(fmt "$(value bench_navigation "BM_Nav_Build/${a%%/*}/${a#*/}" polygons)" 0) polygons)" "$(fmt "$v")" "" "" ""
    done
fi

# --- 7. scene load ---
if [[ " ${programs[*]} " == *" bench_sceneload "* ]]; then
    echo
    echo "Scene load, file to first frame (openNow + one HeadlessDriver step, fresh engine; baseline: read + nlohmann::json::parse of the file)"
    lrow() { printf '  %-18s %9s %9s %9s %8s   %-22s %9s %9s %s\n' "$@"; }
    lrow "scene" "file KiB" "load ms" "parse ms" "ratio" "target" "first ms" "mesh ms" "mesh built"
    for s in AgeGate StartupLoading Loading MainMenu LevelSelection Garage GameComplete Splash SchoolSceneMenu Gameplay Disco \
             GamePlay/0 GamePlay/1 GamePlay/2; do
        if [[ $s == GamePlay/* ]]; then its=20 target=20 base=GamePlay; else its=100 target=2 base=$s; fi
        run="BM_Load/$s/iterations:$its/manual_time"
        ms=$(value bench_sceneload "$run" load_ms)
        if [[ $ms == error* ]]; then lrow "$s" "" "skipped" "" "" "${ms#error: }" "" "" ""; continue; fi
        parse=$(value bench_sceneload "BM_Parse/$base" real_time)
        built=$(value bench_sceneload "$run" navbuilt)
        if [[ $built == 0 ]]; then where="after (not in load)"; else where="in the load"; fi
        lrow "$s" "$(fmt "$(value bench_sceneload "$run" file_KiB)" 1)" "$(fmt "$ms" 3)" "$(fmt "$parse" 3)" "$(ratio "$ms" "$parse")" \
            "<= $target ms: $(verdict "$ms" "$target")" "$(fmt "$(value bench_sceneload "$run" first_ms)" 3)" \
            "$(fmt "$(value bench_sceneload "$run" mesh_ms)" 3)" "$where"
    done
    echo "  (GamePlay/N: SelectedLevel N. mesh ms: the navigation mesh build forced by the first query after the first frame;"
    echo "   first ms: the first iteration alone, the process's first open of the scene)"
fi

# --- 8. analytics ---
if [[ " ${programs[*]} " == *" bench_analytics "* ]]; then
    p="BM_PostEvent/iterations:20000"
    b="BM_Bare_Call/iterations:20000"
    header "Analytics, PostEvent on the main thread, 20 000 calls timed one at a time (us; baseline: a plain function call)"
    v=$(value bench_analytics "$p" p99_us)
    base=$(value bench_analytics "$b" p99_us)
    row "p99 (us)" "$(fmt "$v" 3)" "$(fmt "$base" 3)" "$(ratio "$v" "$base")" "<= 5 us: $(verdict "$v" 5)"
    row "p50 / max (us)" "$(fmt "$(value bench_analytics "$p" p50_us)" 3)" "$(fmt "$(value bench_analytics "$p" max_us)" 0)" "" ""
    row "first post after a frame p50 / the others' p99 (us)" "$(fmt "$(value bench_analytics "$p" after_frame_p50_us)" 3)" "$(fmt "$(value bench_analytics "$p" others_p99_us)" 3)" "" ""
    d="BM_Drain_Batched/iterations:1/manual_time"
    u="BM_Drain_OnePerCommit/iterations:1/manual_time"
    i="BM_Drain_IdleFrames/iterations:1/manual_time"
    header "Analytics, draining queued posts into the Firestore emulator (baseline: one post per commit; idle frames)"
    rate=$(value bench_analytics "$d" posts_per_s)
    if [[ $rate == error* || $rate == - ]]; then
        row "drain" "not measured" "" "" "${rate#error: }"
    else
        one=$(value bench_analytics "$u" posts_per_s)
        r=$(ratio "$rate" "$one")
        row "posts per second, 10 000 batched / 1 000 one per commit" "$(fmt "$rate" 0)" "$(fmt "$one" 0)" "$r" ">= 20x: $(awk -v v="${r%x}" 'BEGIN { if (v + 0 >= 20) printf "met"; else printf "MISSED" }')"
        lf=$(value bench_analytics "$d" longest_frame_us)
        idle=$(value bench_analytics "$i" longest_frame_us)
        extra=$(awk -v a="$lf" -v b="$idle" 'BEGIN { printf "%.1f", a - b }')
        row "longest frame while draining / idle (us)" "$(fmt "$lf" 0)" "$(fmt "$idle" 0)" "+$extra us" "<= +1000 us: $(verdict "$extra" 1000)"
        row "p99 frame while draining / idle (us)" "$(fmt "$(value bench_analytics "$d" p99_frame_us)" 0)" "$(fmt "$(value bench_analytics "$i" p99_frame_us)" 0)" "" ""
    fi
fi

# --- 9. the window's frame ---
if [[ " ${programs[*]} " == *" bench_window "* ]]; then
    d="BM_Window_Drawn/200/iterations:300"
    h="BM_Window_Headless/200/iterations:300"
    header "Window, level 0 with 200 background characters drawn at 1200x540 (us per frame; baseline: the same frame headless)"
    v=$(value bench_window "$d" real_time)
    base=$(value bench_window "$h" real_time)
    if [[ $v == error* ]]; then
        row "drawn frame" "skipped" "" "" "${v#error: }"
    else
        row "frame drawn (Mesa software renderer under Xvfb)" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" "(reported, no target)"
        calls=$(value bench_window "$d" scene_calls)
        objects=$(value bench_window "$d" objects)
        row "3D draw calls per frame / objects drawn" "$(fmt "$calls" 0)" "$(fmt "$objects" 0)" "$(ratio "$calls" "$objects")" "well under 1 per object"
        row "draw calls of the whole frame; shapes drawn" "$(fmt "$(value bench_window "$d" draw_calls)" 0)" "$(fmt "$(value bench_window "$d" parts)" 0)" "" ""
    fi
fi

# --- 10. promotion media cache ---
if [[ " ${programs[*]} " == *" bench_promotion "* ]]; then
    c="BM_Promotion_ColdCache/iterations:3/manual_time"
    w="BM_Promotion_WarmCache/iterations:20/manual_time"
    d="BM_Bare_DecodePictures/iterations:20/manual_time"
    header "Promotion cache, 100 games (300 media) from a loopback host (baselines: the same engine idle; decoding the same pictures)"
    row "cold cache: time to every medium complete (ms)" "$(fmt "$(value bench_promotion "$c" complete_ms)" 0)" "" "" ""
    lf=$(value bench_promotion "$c" longest_frame_us)
    idle=$(value bench_promotion "$c" idle_longest_frame_us)
    over=$(is_number "$lf" && is_number "$idle" && awk -v a="$lf" -v b="$idle" 'BEGIN { printf "%.1f", a - b }' || echo "-")
    row "cold cache: longest frame (us)" "$(fmt "$lf" 0)" "$(fmt "$idle" 0)" "" "<= idle + 1000 us: $(verdict "$over" 1000)"
    wm=$(value bench_promotion "$w" complete_ms)
    dm=$(value bench_promotion "$d" complete_ms)
    r=$(ratio "$wm" "$dm")
    row "  cold cache: 99.99th percentile frame (us)" "$(fmt "$(value bench_promotion "$c" p9999_frame_us)" 0)" "" "" ""
    row "warm start: list answered to every medium complete (ms)" "$(fmt "$wm")" "$(fmt "$dm")" "$r" "<= 1.50x: $(verdict "${r%x}" 1.5)"
    row "  diag: reading the cached files alone (ms)" "$(fmt "$(value bench_promotion "$w" file_reads_ms)")" "" "" ""
fi

# --- 11. fights, guards, walkers and chasers ---
if [[ " ${programs[*]} " == *" bench_characters "* ]]; then
    header "Characters (us per frame; baseline: the same frame with the characters idle)"
    v=$(value bench_characters "BM_Fight_Frame/1/iterations:400" frame_us)
    base=$(value bench_characters "BM_Fight_Frame/0/iterations:400" frame_us)
    row "fight frame, level 3, opponent chasing, player striking" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" ""
    v=$(value bench_characters "BM_School_Frame/1/iterations:600" frame_us)
    base=$(value bench_characters "BM_School_Frame/0/iterations:600" frame_us)
    row "school frame, 20 guards chasing + 200 walkers, crowd" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" "<= 1000 us: $(verdict "$v" 1000)"
    for n in 10 100 1000; do
        run="BM_Chasers_PerChaser/$n/iterations:1"
        v=$(value bench_characters "$run" per_chaser_us)
        base=$(value bench_characters "$run" idle_per_chaser_us)
        row "per chaser, $n chasers (us per chaser per frame)" "$(fmt "$v" 3)" "$(fmt "$base" 3)" "$(ratio "$v" "$base")" "flat as N grows"
    done
fi

if [[ " ${programs[*]} " == *" bench_minigames "* ]]; then
    header "Slingshot (us; baseline: the idle frame of the same scene, no shot)"
    run="BM_Slingshot_Shot/1/iterations:200"
    idle="BM_Slingshot_Shot/0/iterations:200"
    base=$(value bench_minigames "$idle" other_frame_us)
    v=$(value bench_minigames "$run" shot_frame_us)
    row "frame of the shot (aiming ray, counters)" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" ""
    v=$(value bench_minigames "$run" shatter_frame_us)
    row "frame of the shattering (pane, particles, stone)" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" ""
    v=$(value bench_minigames "$run" other_frame_us)
    row "frames between, stones in flight" "$(fmt "$v")" "$(fmt "$base")" "$(ratio "$v" "$base")" ""
    v=$(value bench_minigames "$run" shot_us)
    row "a whole shot, 40 frames" "$(fmt "$v")" "$(fmt "$(value bench_minigames "$idle" shot_us)")" "$(ratio "$v" "$(value bench_minigames "$idle" shot_us)")" "report only"
fi

# --- anything else: every run as it came ---
for p in "${programs[@]}"; do
    case "$p" in bench_autoplay | bench_update | bench_scheduler | bench_startup | bench_preferences | bench_gameplay | bench_navigation | bench_sceneload | bench_adsframe | bench_analytics | bench_window | bench_promotion | bench_characters | bench_disco | bench_minigames) continue ;; esac
    echo
    echo "$p"
    jq -r '.benchmarks[] | select((.aggregate_name // "median") == "median")
           | "  \(.name)  \(.real_time) \(.time_unit)\(if .error_occurred then "  error: " + .error_message else "" end)"' \
        "$out/$p.json" 2>/dev/null
done

echo
echo "Full tables: $out/*.txt (JSON beside them)"
exit $failed
