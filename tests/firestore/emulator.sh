#!/usr/bin/env bash
# The Cloud Firestore emulator for the analytics tests, one per state folder:
#
#   emulator.sh start STATE_DIR [PORT]
#                                 picks a free port on 127.0.0.1 (or takes PORT), starts the emulator in a process
#                                 group of its own, waits (at most 120 s) until it answers, and
#                                 writes STATE_DIR/host ("127.0.0.1:PORT") and STATE_DIR/pgid
#   emulator.sh stop STATE_DIR    ends the whole group (gcloud leaves its Java child running when
#                                 only gcloud is ended) and removes the state
#
# A machine without the emulator fails here with a line saying what is missing: the tests that
# need it never skip.
set -u
cmd=${1:-}; state=${2:-}; wanted=${3:-}
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: emulator.sh start|stop STATE_DIR" >&2; exit 2; }

answers() {  # a plain GET / over bash's own TCP: no curl needed
  local reply
  { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 1
  printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  reply=$(timeout 2 cat <&3 2>/dev/null)
  exec 3>&- 3<&-
  [[ "$reply" == *"200 OK"* ]]
}

stop() {
  [ -f "$state/pgid" ] || return 0
  local pgid; pgid=$(cat "$state/pgid")
  kill -TERM -- "-$pgid" 2>/dev/null
  for _ in $(seq 1 100); do kill -0 -- "-$pgid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$pgid" 2>/dev/null
  rm -f "$state/pgid" "$state/host"
}

case "$cmd" in
  start)
    mkdir -p "$state"
    stop
    missing=""
    command -v gcloud >/dev/null || missing="$missing gcloud (google-cloud-cli)"
    command -v java >/dev/null || missing="$missing java (openjdk-17-jre-headless)"
    if [ -z "$missing" ] && ! timeout 60 gcloud emulators firestore start --help >/dev/null 2>&1; then
      missing="$missing the emulator component (google-cloud-cli-firestore-emulator)"
    fi
    if [ -n "$missing" ]; then
      echo "FAILED: the Cloud Firestore emulator can't run here; missing:$missing. 'make test' installs the packages google-cloud-cli-firestore-emulator and openjdk-17-jre-headless when apt can find them." >&2
      exit 1
    fi
    port=$wanted
    [ -n "$port" ] || for _ in $(seq 1 50); do
      p=$((20000 + RANDOM % 40000))
      answers "$p" || { (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { port=$p; break; }; }
    done
    [ -n "$port" ] || { echo "FAILED: no free port on 127.0.0.1 for the emulator" >&2; exit 1; }
    # setsid: a new session, so the group id is the child's pid and stop ends gcloud and Java together.
    setsid gcloud emulators firestore start --host-port="127.0.0.1:$port" >"$state/emulator.log" 2>&1 </dev/null &
    echo $! >"$state/pgid"
    for i in $(seq 1 240); do
      if answers "$port"; then
        echo "127.0.0.1:$port" >"$state/host"
        echo "the Firestore emulator answers on 127.0.0.1:$port after ~$((i / 2)) s"
        exit 0
      fi
      kill -0 "$(cat "$state/pgid")" 2>/dev/null || break
      sleep 0.5
    done
    echo "FAILED: the Firestore emulator did not answer on 127.0.0.1:$port; its log:" >&2
    tail -20 "$state/emulator.log" >&2
    stop
    exit 1
    ;;
  stop) stop; exit 0 ;;
  *) echo "usage: emulator.sh start|stop STATE_DIR" >&2; exit 2 ;;
esac
