# shellcheck shell=bash disable=SC2154,SC2034
# What the scripts that start Orvanta against the simulators share (bench/, scripts/). Sourced from
# the repository's root, after the script has set $build and $bin (the build's program folder).

# Fails unless each program named is in $bin.
need_programs() {
  local tool
  for tool; do
    [ -x "$bin/$tool" ] || { echo "no $bin/$tool: build it first (ninja -C $build)" >&2; exit 1; }
  done
}

# Makes each folder of the array `builds` absolute and checks each holds the room's programs, and
# that Xvfb is here: what a bench comparing builds needs before it starts.
need_room_builds() {
  local i
  for i in "${!builds[@]}"; do case "${builds[$i]}" in /*) ;; *) builds[$i]="$PWD/${builds[$i]}" ;; esac; done
  for build in "${builds[@]}"; do
    bin="$build/bin"
    need_programs Orvanta host-sim web-sim channel-sim
  done
  command -v Xvfb > /dev/null || { echo "Xvfb is missing" >&2; exit 1; }
}

# A port free at the moment, for a server that cannot take port 0 itself (ffmpeg); the simulators do.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The port of a simulator's first line in file $1, "listening [HOST:]PORT", once it is written;
# exits when none came within a minute.
listened_port() {
  local line=""
  for _ in $(seq 600); do
    line=$(head -1 "$1" 2> /dev/null || true)
    case "$line" in listening*) echo "${line##*[ :]}"; return 0 ;; esac
    sleep 0.1
  done
  echo "no listening line in $1" >&2
  cat "$1" >&2
  exit 1
}

# A program folder in $1 whose settings name the web service on port $2: the program copied (it
# finds its folder from its own path), a log folder of its own, the rest linked. Names after the
# port are left out.
lay_out_program_folder() {
  local dest=$1 web_port=$2 entry name skip
  shift 2
  mkdir -p "$dest"
  for entry in "$bin"/*; do
    name=$(basename "$entry")
    for skip; do [ "$name" = "$skip" ] && continue 2; done
    case "$name" in
      Orvanta) cp "$entry" "$dest/" ;;
      Orvanta_setup.ini) sed "s/127\.0\.0\.1:18080/127.0.0.1:$web_port/g" "$entry" > "$dest/Orvanta_setup.ini" ;;
      log) mkdir "$dest/log" ;;
      *) ln -s "$entry" "$dest/" ;;
    esac
  done
}

# The web service's data in $1/webdata, its server list naming the channel service on port $2.
copy_web_data() {
  cp -r "$bin/webdata" "$1/webdata"
  sed -i "s/\"port\":[0-9]*/\"port\":$2/" "$1/webdata/api/serverlist.json"
}

# The simulators in the background on ports they take themselves, with their files in folder $1:
# channel-sim runs $1/channel-script.txt and writes $1/channel.txt; web-sim answers from
# $1/webdata (its server list naming that channel-sim) and writes $1/web.txt. Sets channel_pid,
# channel_port, web_pid and web_port.
start_peers() {
  "$bin/channel-sim" --listen 127.0.0.1:0 --script "$1/channel-script.txt" < /dev/null > "$1/channel.txt" 2>&1 &
  channel_pid=$!
  channel_port=$(listened_port "$1/channel.txt")
  copy_web_data "$1" "$channel_port"
  "$bin/web-sim" --listen 127.0.0.1:0 --data "$1/webdata" > "$1/web.txt" 2>&1 &
  web_pid=$!
  web_port=$(listened_port "$1/web.txt")
}

# A display of the script's own, in DISPLAY (Xvfb writes the number it took); its pid in xvfb_pid.
start_xvfb() {
  local display
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset 2> /dev/null)
  xvfb_pid=$!
  read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display"
}

# Orvanta's pid once `host-sim --timing` has written it to file $1, trying $2 times 50 ms apart;
# nothing when it never came.
timing_pid() {
  local pid=
  for _ in $(seq "$2"); do
    pid=$(awk '/^timing-pid / {print $2}' "$1" 2> /dev/null || true)
    [ -n "$pid" ] && break
    sleep 0.05
  done
  echo "$pid"
}

# Orvanta started by `host-sim --timing` from the program folder $1/bin with the host's command line:
# the host plays $1/host-script.txt, closes the room after $2 seconds and kills it 150 s later;
# host-sim writes $1/host.txt and $1/host-err.txt. Further "NAME=value" arguments go into the
# environment of host-sim and Orvanta. Sets sim_pid and room_pid and adds both to pids; fails when
# Orvanta did not start.
start_room() {
  local dir=$1 close_after=$2
  shift 2
  env XDG_CONFIG_HOME="$dir/config" "$@" \
    "$bin/host-sim" --timing --script "$dir/host-script.txt" --close-after "$close_after" \
    --timeout $((close_after + 150)) \
    -- "$dir/bin/Orvanta" -userid10001 -mytoken12345 -channelid8001 > "$dir/host.txt" 2> "$dir/host-err.txt" &
  sim_pid=$!
  pids+=($sim_pid)
  room_pid=$(timing_pid "$dir/host.txt" 200)
  [ -n "$room_pid" ] || { echo "host-sim did not start Orvanta" >&2; cat "$dir/host-err.txt" >&2; return 1; }
  pids+=($room_pid)
}

# A bench's scratch folder in work (/tmp/$1.XXXXXX) and its list of processes in pids: at exit
# each is killed and the folder removed, or kept when KEEP is set. Then the bench's own Xvfb, its
# players silent.
start_bench() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  keep=${KEEP:-}
  pids=()
  trap end_bench EXIT
  start_xvfb
  pids+=("$xvfb_pid")
  export SDL_AUDIODRIVER=dummy
}

end_bench() {
  local pid
  exec 2> /dev/null  # not the shell's notices of the processes killed here
  for pid in "${pids[@]}"; do kill -9 "$pid" 2> /dev/null || true; done
  if [ -n "$keep" ]; then echo "raw files kept in $work"; else rm -rf "$work"; fi
}

# The channel script's opening for a bench's room: the user enters performer 20001's
# channel 8001, and the member list and the gift catalogue come. The bench adds what follows.
room_script_head() {
  cat << 'SCRIPT'
enter-result 1 20001
wait-login 1 30000
sleep 1000
send-msg NotifyMemberInfoKChannel totalmembers: 2 channelid: 8001 arryMembers { userid: 10001 name: "我自己" wealthlevel: 3 } arryMembers { userid: 20001 name: "小夜莺" }
send-msg ReturnPresentItemInfoListKChannel version: 1 arryItemInfos { itemid: 1 price: 100 } arryItemInfos { itemid: 5 price: 1000 } arryItemInfos { itemid: 7 price: 5000 }
SCRIPT
}

# The simulators for a bench's room in folder $1 (start_peers, their pids added to pids) and the
# program folder $1/bin, whose performer's stream address is port $2 of 127.0.0.1, where nothing
# answers unless the bench serves it.
start_bench_peers() {
  start_peers "$1"
  pids+=("$web_pid" "$channel_pid")
  lay_out_program_folder "$1/bin" "$web_port"
  sed -i "s/127\.0\.0\.1:18935/127.0.0.1:$2/" "$1/webdata/api/videoinfo.json"
}

# Process $1's resident memory into file $2 every 100 ms, "MONOTONIC_MS KB" a line, until it ends;
# the sampler runs in the background, its pid in sampler_pid and added to pids.
sample_rss() {
  python3 -c '
import sys, time
path = "/proc/%s/status" % sys.argv[1]
while True:
    try:
        with open(path) as f:
            rss = next(l.split()[1] for l in f if l.startswith("VmRSS:"))
    except (OSError, StopIteration):
        break
    print("%.0f %s" % (time.monotonic() * 1000, rss), flush=True)
    time.sleep(0.1)
' "$1" > "$2" &
  sampler_pid=$!
  pids+=("$sampler_pid")
}

# A bench's room in folder $1 from start to end: the load of the moment into $1/figures.txt, then
# Orvanta started as start_room does (closed after $2 seconds) and its resident memory sampled into
# $1/rss.txt (sample_rss) until host-sim ends; then the room and channel-sim are stopped.
run_sampled_room() {
  local sim pid sampler
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)" > "$1/figures.txt"
  start_room "$1" "$2"
  sim=$sim_pid
  pid=$room_pid
  sample_rss "$pid" "$1/rss.txt"
  sampler=$sampler_pid
  wait "$sim" || true
  kill -9 "$pid" "$channel_pid" 2> /dev/null || true
  wait "$channel_pid" 2> /dev/null || true
  wait "$sampler" 2> /dev/null || true
}

# The live stream a bench's room plays: $2 seconds of one 1280x720 30 fps H.264 + AAC stream,
# encoded once into file $1.
make_live_stream() {
  ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 -f lavfi \
    -i sine=frequency=440:sample_rate=44100 -t "$2" -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p \
    -c:a aac -ac 2 -b:a 128k "$1"
}

# Serves the stream in file $1 on port $2 in real time over RTMP on loopback, as a live source sends
# it, to one client (a fresh server for each); its messages go to file $3, its pid into pids.
# Returns once the server listens.
serve_live() {
  ffmpeg -nostdin -loglevel error -re -i "$1" -c copy -f flv -listen 1 \
    "rtmp://127.0.0.1:$2/mobile/20001" > "$3" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    ss -Hltn "sport = :$2" | grep -q . && return 0
    sleep 0.1
  done
  echo "the stream server on port $2 did not listen" >&2
  cat "$3" >&2
  exit 1
}

# Waits until room $1 plays its stream: its sound is open (SDL's audio thread runs, which the room
# opens with the first decoded block) and its threads other than the UI thread have worked 0.5 s of
# CPU (the decoding). Gives up after $2 seconds; prints "playing MONOTONIC_MS" or fails.
wait_playing() {
  python3 - "$1" "$2" << 'PY'
import os, sys, time
pid, ceiling = sys.argv[1], float(sys.argv[2])
hz = os.sysconf("SC_CLK_TCK")
end = time.monotonic() + ceiling
while time.monotonic() < end:
    try:
        tids = os.listdir("/proc/%s/task" % pid)
    except OSError:
        sys.exit(1)
    sound, worked = False, 0.0
    for tid in tids:
        try:
            with open("/proc/%s/task/%s/stat" % (pid, tid)) as f:
                text = f.read()
        except OSError:
            continue
        sound = sound or text[text.index("(") + 1:text.rindex(")")].startswith("SDLAudio")
        if tid != pid:
            fields = text.rsplit(")", 1)[1].split()
            worked += (int(fields[11]) + int(fields[12])) / hz
    if sound and worked >= 0.5:
        print("playing %.0f" % (time.monotonic() * 1000))
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}
