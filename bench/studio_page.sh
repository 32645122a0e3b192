#!/usr/bin/env bash
# The studio page's bench: for each window size, on an Xvfb of its own, the bare SDL2 program
# (bench/bare_present.cpp: a whole frame-sized texture uploaded and presented every frame) and
# then the studio on its studio page (`--scene studio`), in a window of that size, against the
# fake tracking service's performer streaming at its own rates. The studio's script waits until
# the take cycle is ready, raises the calibration as the views' "New description" does, waits
# for it to end, and holds the page for two measured phases: idle, then the pointer moving over
# the page (xdotool). Both programs run with the frame probe preloaded (bench/frame_probe_preload.cpp:
# one line a frame of the presenting thread's work between its sleeps, upload and present times
# and allocations), and each phase reports from it: frame work median and 99th percentile,
# upload and present medians, frames presented a second, the loop thread's allocations a frame
# (median, 99th percentile and the frames with none), the CPU in cores (from /proc, every
# thread) and the resident memory; the bare program's figures and the machine's load (uptime)
# stand beside them.
#
#   bench/studio_page.sh [BUILD_DIR] [SIZES] [SECONDS]
#   bench/studio_page.sh build/release "1920x1080 2560x1440" 10
#
# STUDIO and FAKE_SERVICE name other builds' programs to measure (LD_LIBRARY_PATH is passed on).
# Needs the targets studio, fake_tracking_service, bare_present and studio_frame_probe, and Xvfb
# and xdotool. Every helper process is ended by its process id.
set -euo pipefail

build="${1:-build/release}"
sizes="${2:-1920x1080 2560x1440}"
seconds="${3:-10}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || (( seconds < 1 || seconds > 600 )); then
  echo "studio_page: SECONDS must be a whole number from 1 to 600" >&2
  exit 2
fi
build="$(cd "$build" && pwd)"
studio="${STUDIO:-$build/player/studio}"
fake="${FAKE_SERVICE:-$build/tools/fake_tracking_service/fake_tracking_service}"
bare="$build/bench/bare_present"
probe="$build/bench/libstudio_frame_probe.so"
for needed in "$studio" "$fake" "$bare" "$probe"; do
  [[ -e "$needed" ]] || { echo "studio_page: $needed is not built" >&2; exit 1; }
done

stage="$(mktemp -d /tmp/studio_page_bench.XXXXXX)"
helpers=()
stop_helpers() { for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_helpers EXIT

# The process's CPU seconds (user and system, every thread) from /proc.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
load() { uptime | sed 's/.*load average: //'; }
now() { date +%s.%N; }

# The figures of the frame-log lines FROM to TO (1-based, the header is line 1) over ELAPSED s.
figures() {
  local log="$1" from="$2" to="$3" elapsed="$4"
  sed -n "${from},${to}p" "$log" | grep -v '^#' > "$stage/window.txt" || true
  local frames presented
  frames=$(wc -l < "$stage/window.txt")
  presented=$(awk '$5 == 1' "$stage/window.txt" | wc -l)
  pct() {  # column, fraction
    cut -d' ' -f"$1" "$stage/window.txt" | sort -g | awk -v p="$2" '{ v[NR] = $1 }
      END { if (NR == 0) { print "nan"; exit } i = int(p * (NR - 1) + 0.5) + 1; print v[i] }'
  }
  local zero
  zero=$(awk '$6 == 0' "$stage/window.txt" | wc -l)
  printf 'frames=%d presented_per_s=%.1f work_median_ms=%s work_p99_ms=%s upload_median_ms=%s present_median_ms=%s allocations_median=%s allocations_p99=%s frames_without_allocation=%d' \
    "$frames" "$(echo "$presented / $elapsed" | bc -l)" "$(pct 2 0.5)" "$(pct 2 0.99)" "$(pct 3 0.5)" \
    "$(pct 4 0.5)" "$(pct 6 0.5)" "$(pct 6 0.99)" "$zero"
}

for size in $sizes; do
  if ! [[ "$size" =~ ^([0-9]{1,4})x([0-9]{1,4})$ ]]; then
    echo "studio_page: a size is WxH, not '$size'" >&2
    exit 2
  fi
  width="${BASH_REMATCH[1]}" height="${BASH_REMATCH[2]}"
  run="$stage/$size"
  mkdir -p "$run/data" "$run/cache"
  echo "== studio page $size ($seconds s a phase); load before: $(load)"

  # An Xvfb of this run's own, on a free display number it reports.
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$run/display" 2>"$run/xvfb.log" &
  xvfb_pid=$!
  helpers+=("$xvfb_pid")
  for _ in $(seq 100); do [[ -s "$run/display" ]] && break; sleep 0.1; done
  [[ -s "$run/display" ]] || { echo "studio_page: Xvfb did not start; see $run/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$run/display")"

  bare_log="$run/bare_frames.log"
  bare_line=$(LD_PRELOAD="$probe" STUDIO_FRAME_PROBE_LOG="$bare_log" "$bare" --screen "$size" --seconds "$seconds")
  # Its own measure of the same frames (after a second of warm-up), then the probe's.
  bare_frames=$(echo "$bare_line" | grep -o 'frames=[0-9]*' | cut -d= -f2)
  bare_seconds=$(echo "$bare_line" | grep -o 'seconds=[0-9.]*' | cut -d= -f2)
  bare_total=$(wc -l < "$bare_log")
  (( bare_total - bare_frames + 1 >= 2 )) || bare_frames=$((bare_total - 1))
  echo "bare:          $(figures "$bare_log" $((bare_total - bare_frames + 1)) "$bare_total" "$bare_seconds") $(echo "$bare_line" | grep -o 'cpu_cores=[0-9.]*') renderer=$(echo "$bare_line" | grep -o 'renderer=[a-z0-9_]*' | cut -d= -f2) load=$(load)"

  "$fake" --performer --objs-port 0 --image-port 0 --cloud-port 0 --http-port 0 --probe-port 0 \
    >"$run/fake.ports" 2>"$run/fake.log" &
  fake_pid=$!
  helpers+=("$fake_pid")
  ports=""
  for _ in $(seq 100); do
    ports=$(grep -o '^ports: .*' "$run/fake.ports" || true)
    [[ -n "$ports" ]] && break
    sleep 0.1
  done
  [[ -n "$ports" ]] || { echo "studio_page: the fake tracking service did not start; see $run/fake.log" >&2; exit 1; }
  port_of() { echo "$ports" | grep -o "$1=[0-9]*" | cut -d= -f2; }

  cat >"$run/script.json" <<JSON
{"steps": [
  {"wait_mode": 1, "timeout": 60},
  {"request": "calibration"}, {"wait_mode": 2, "timeout": 10}, {"wait_mode": 1, "timeout": 60},
  {"wait_seconds": 2},
  {"log": "bench: measuring"},
  {"wait_seconds": $((2 * seconds + 2))},
  {"quit": 0}
]}
JSON
  log="$run/frames.log"
  (cd "$run" && env -u DBUS_SESSION_BUS_ADDRESS LD_PRELOAD="$probe" STUDIO_FRAME_PROBE_LOG="$log" \
     STUDIO_PERSISTENT_DATA_PATH="$run/data" STUDIO_TEMPORARY_CACHE_PATH="$run/cache" \
     "$studio" --scene studio --screen "$size" --script "$run/script.json" \
     --objs-port "$(port_of objs)" --image-port "$(port_of image)" --cloud-port "$(port_of cloud)" \
     --service-port "$(port_of service)" --probe-port "$(port_of probe)") >"$run/studio.log" 2>&1 &
  studio_pid=$!
  helpers+=("$studio_pid")
  for _ in $(seq 1200); do
    grep -q 'bench: measuring' "$run/studio.log" && break
    kill -0 "$studio_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q 'bench: measuring' "$run/studio.log"; then
    echo "studio_page: the studio did not reach the calibrated page; see $run/studio.log" >&2
    exit 1
  fi
  # The studio's process, not the subshell's.
  pid=$(pgrep -P "$studio_pid" -x studio || echo "$studio_pid")

  for phase in idle pointer; do
    mover=""
    if [[ "$phase" == pointer ]]; then
      # Over the page's controls and view, back and forth, about 30 moves a second.
      ( while :; do
          for x in $(seq 40 120 $((width - 40))); do
            xdotool mousemove "$x" $(( (x * 7) % (height - 80) + 40 )) 2>/dev/null || true
            sleep 0.033
          done
        done ) &
      mover=$!
      helpers+=("$mover")
    fi
    from=$(( $(wc -l < "$log") + 1 )); cpu0=$(cpu_seconds "$pid"); t0=$(now)
    sleep "$seconds"
    to=$(wc -l < "$log"); cpu1=$(cpu_seconds "$pid"); t1=$(now)
    [[ -n "$mover" ]] && kill "$mover" 2>/dev/null || true
    elapsed=$(echo "$t1 - $t0" | bc -l)
    printf 'studio %-7s %s cpu_cores=%.2f rss_mib=%s load=%s\n' "$phase:" \
      "$(figures "$log" "$from" "$to" "$elapsed")" "$(echo "($cpu1 - $cpu0) / $elapsed" | bc -l)" \
      "$(rss_mib "$pid")" "$(load)"
  done
  wait "$studio_pid" || echo "studio_page: the studio's script ended with status $?; see $run/studio.log"
  kill "$fake_pid" "$xvfb_pid" 2>/dev/null || true
  wait "$fake_pid" "$xvfb_pid" 2>/dev/null || true
done
echo "logs in $stage"
