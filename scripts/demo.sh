#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: the host stand-in starts Orvanta, which
# lives while the host's window exists and quits when the host goes. With a display the windows
# are real; without one the demo runs under Xvfb and leaves its screenshots and the log behind.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--inner" ]; then
  scripts/install-deps.sh
  scripts/build.sh
fi

if [ -z "${DISPLAY:-}" ]; then
  # Under Xvfb there is no sound card either: the stream's sound goes to SDL's silent driver.
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --inner
fi

# BUILD_DIR picks another build tree (its bin/ and demo/); scripts/build.sh always builds build/.
build_dir=${BUILD_DIR:-build}
bin=$build_dir/bin
out=$build_dir/demo
mkdir -p "$out"
# ---- Orvanta: the live room entering its channel ----
# web-sim answers the server list (channel-sim's address) and the anchor's profile; channel-sim
# accepts the login and the enter, then plays the room's life: members arrive, the anchor goes on
# the air (with its task, the user's sunshine and two free presents floating up), two users chat,
# and the anchor goes off again; where xdotool is at hand a line is typed into
# the chat and sent with Enter. host-sim starts Orvanta as the host would and closes its window at the end.
source scripts/lib/peers.sh  # start_peers, free_port

# Orvanta's program folder for the demo ($out/bin): the program copied (it finds its folder from its
# own path), its settings naming web-sim's port, everything else (the log folder too) linked.
program_folder() {
  local entry from
  case "$bin" in /*) from=$bin ;; *) from=$PWD/$bin ;; esac
  rm -rf "$out/bin"
  mkdir "$out/bin"
  for entry in "$from"/*; do
    case "$(basename "$entry")" in
      Orvanta) ln "$entry" "$out/bin/" 2> /dev/null || cp "$entry" "$out/bin/" ;;
      Orvanta_setup.ini) sed "s#http://127\.0\.0\.1:[0-9]*#http://127.0.0.1:$1#g" "$entry" > "$out/bin/Orvanta_setup.ini" ;;
      *) ln -s "$entry" "$out/bin/" ;;
    esac
  done
}

# ---- The input method: ibus with its pinyin engine, where installed ----
# ibus-daemon runs in the demo's session as the X input method (XMODIFIERS names it to the
# programs), and the chat line is typed as its user types it: "nihao", the candidates shown beside
# the box, a space to commit 你好. Without ibus the line is typed directly.
ime="" chat_text='a你好世界'
start_input_method() {
  if ! command -v ibus-daemon > /dev/null; then
    echo "== no ibus here: the chat line is typed without an input method"
    return 0
  fi
  local config=()
  [ -x /usr/libexec/ibus-memconf ] && config=(--config=/usr/libexec/ibus-memconf)  # no session bus for dconf
  ibus-daemon --xim --daemonize --replace "${config[@]}" > /dev/null 2>&1 || true
  for _ in $(seq 50); do ibus engine libpinyin > /dev/null 2>&1 && break; sleep 0.2; done
  if [ "$(ibus engine 2> /dev/null)" = libpinyin ]; then
    export XMODIFIERS=@im=ibus
    ime=1 chat_text='你好'
    trap 'ibus exit > /dev/null 2>&1 || true' EXIT
    echo "== ibus runs with its pinyin engine: the chat line is typed through it"
  else
    ibus exit > /dev/null 2>&1 || true
    echo "== ibus has no pinyin engine here: the chat line is typed without an input method"
  fi
}
# Types the chat line into the box of the room window at $1,$2.
type_chat_line() {
  xdotool mousemove $(($1 + 625)) $(($2 + 657)) click 1 sleep 0.3
  if [ -n "$ime" ]; then
    xdotool type --delay 150 nihao
    # The shot once ibus's panel shows the candidates (a busy machine draws them late).
    for _ in $(seq 25); do
      xdotool search --onlyvisible --classname '^ibus-ui-gtk3$' > /dev/null 2>&1 && break
      sleep 0.2
    done
    sleep 0.5
    # The pointer left out: it rests on the box, and the candidate window that opens under it
    # would show the X server's own cursor over the candidates.
    ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
      "$out/room-candidates.png" || true
    xdotool key space
  else
    xdotool type --delay 60 "$chat_text"
  fi
}
start_input_method

room_demo() {
  local web_pid channel_pid shooter stream_pid web_port channel_port stream_port
  rm -f "$out"/room-*.png  # every shot from this run
  cat > "$out/channel-script.txt" <<'SCRIPT'
enter-result 1 0
wait-login 1 20000
wait-msg 8215 1 20000
send-msg ReturnPresentItemInfoListKChannel version: 1 arryItemInfos { itemid: 1 price: 100 } arryItemInfos { itemid: 5 price: 1000 } arryItemInfos { itemid: 7 price: 5000 }
sleep 3000
send-msg NotifyMemberInfoKChannel totalmembers: 128 channelid: 8001 arryMembers { userid: 10001 name: "我自己" wealthlevel: 3 wealthstar: 2 } arryMembers { userid: 20001 name: "小夜莺" }
sleep 1500
send-msg NotifyUserPerformKChannel userid: 20001 channelid: 8001
sleep 1000
send-msg NotifyEnterKChannel userid: 1899990001 channelid: 8001
send-msg NotifyEnterKChannel userid: 20002 channelid: 8001 name: "小明" wealthlevel: 3
send-msg NotifyPresentItemKChannel presenterid: 20002 performerid: 20001 itemid: 5 itemnum: 30 presenternickname: "小明" wealthlevel: 3
send-msg NotifyPresentItemKChannel presenterid: 20003 performerid: 20001 itemid: 1 itemnum: 1 presenternickname: "阿花"
send-msg ReturnPerformerCherishSeatKChannel performerid: 20001 arryItemInfos { userid: 20002 name: "小明" cherishlevel: 5 isonline: 1 lastdaysrelation: 9 } arryItemInfos { userid: 20003 name: "阿花" cherishlevel: 17 }
send-msg NotifyPerformerRichRednecksKChannel performerid: 20001 arryUserInfo { userid: 20002 username: "小明" consumeweek: 52000 } arryUserInfo { userid: 20003 username: "阿花" consumeweek: 13140 } arryUserInfo { userid: 20004 username: "路人" consumeweek: 520 } arryUserInfo { userid: 20005 consumeweek: 99 }
send-msg NotifyDailyRichRednecksKChannel performerid: 20001 arryUserInfo { userid: 20003 username: "阿花" consumedaily: 1314 }
send-msg NotifySingerTaskInfoKChannel performerid: 20001 collectitemid: 85 collectitemmax: 50 singercollectitemnum: 48 luckymax: 100 luck: 95
send-msg NotifyUserSunInfoKChannel userid: 10001 channelid: 8001 itemid: 85 itemcd: 125 canclick: 1
send-msg NotifySingerGameTicketKChannel userid: 10001 ticketid: 3 cdtime: 60
send-msg NotifyFreePresentItemKChannel userid: 20002 channelid: 8001 freeitemid: 1 presenternickname: "小明"
send-msg NotifyFreePresentItemKChannel userid: 20003 channelid: 8001 freeitemid: 3 presenternickname: "阿花"
send-msg NotifyPublicChatKChannel userid: 20002 channelid: 8001 useroutterid: 777 name: "小明" text: "主播晚上好【/3】" wealth_level: 3
sleep 500
send-msg NotifyPublicChatKChannel userid: 20003 channelid: 8001 useroutterid: 778 name: "阿花" text: "来了来了"
sleep 2500
send-msg NotifyVideoMsgCommon dwShowType: 0 msgJson: '{"type":5,"array":[{"color":65535,"text":"欢迎来到直播间 "},{"color":16744192,"text":"(小明)","flag":1,"inid":20002}]}'
sleep 5000
echo gift effect: 阿杰 x10, once the first gifts played
send-msg NotifyPresentItemKChannel presenterid: 20004 performerid: 20001 itemid: 5 itemnum: 10 presenternickname: "阿杰"
sleep 5000
echo own gift: the user sends one now
wait-msg 8212 1 15000
send-msg ReturnPresentItemKChannel performerid: 20001 itemid: 5 itemnum: 1 remaincoin: 12345 RetCode: eReturnPresentI_Okay
send-msg NotifyPresentItemKChannel presenterid: 10001 performerid: 20001 itemid: 5 itemnum: 30 presenternickname: "我自己" wealthlevel: 3 wealthstar: 2
echo own gift played
sleep 3000
send-msg NotifyUserUnPerformKChannel userid: 20001 channelid: 8001
wait-msg 8201 1 15000
sleep 3000
echo red packets: one for another channel, one here
send-msg NotifyChannelBigRedPacket20160428 type: 0 id: 40 userid: 20009 name: "远方来客" channelid: 9001
send-msg NotifyChannelRedPacket20160428 id: 41 nickname: "小明" delay: 0 people: 0 channelid: 8001 userid: 20002
wait-msg 8294 1 10000
send-msg RtnGetChannelRedPacket20160527 robid: 10001 id: 41 userid: 20002 name: "小明" channelid: 8001 coin: 1234 packagenum: 3 packageid: 24
send-msg NotifyUserRedPacketTimePro userid: 10001 coin: 800 time: 4
send-msg NotifyUserRedPacketTimePro userid: 10001 coin: 500 time: 2
echo the user sends a red packet through its form
wait-msg 8292 1 30000
send-msg RtnGiveChannelRedPacketPro rtncode: 0
sleep 2000
echo overlay players: a horn for channel 123, then a sweetheart mount of user 30003
send-msg NotifyHornToChannel json: '{"type":1,"useBroadcaseType":1,"txt":"[channelid=123]小明在123频道送出了[font=FF4040]超级火箭[/font]，快去围观！[/channelid]"}'
sleep 3000
send-msg NotifyUserMountInfoK cherishid: 30003 channelid: 8001 type: 1 sweetheartornormal: 1 channelnickname: "小明"
SCRIPT
  # Every peer listens on a free port (other clients on a shared machine never reach the demo's
  # sims, and two demos never meet); the sims print the port they took, and the demo's own program
  # folder has settings naming them.
  rm -rf "$out/webdata"
  start_peers "$out"
  stream_port=$(free_port)
  sed -i "s#rtmp://127.0.0.1:[0-9]*/#rtmp://127.0.0.1:$stream_port/#" "$out/webdata/api/videoinfo.json"
  program_folder "$web_port"
  # The anchor's live stream, served once to the room: web-sim's api/videoinfo names this address.
  ffmpeg -nostdin -loglevel error -re -f lavfi -i testsrc2=size=640x360:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=44100 -c:v libx264 -preset ultrafast -tune zerolatency \
    -g 25 -c:a aac -ac 2 -f flv -listen 1 "rtmp://127.0.0.1:$stream_port/mobile/20001" > "$out/stream.txt" 2>&1 &
  stream_pid=$!
  sleep 1
  # The timed shots leave the pointer out: until a click moves it, Xvfb's pointer rests at the screen's
  # centre as the server's own "x" and would show as a stray mark over the room or an effect.
  (
    for shot in 1 2 3 4 5; do
      sleep 3
      ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
        "$out/room-$shot.png" 2>/dev/null || true
    done
  ) &
  shooter=$!
  local typist=""
  if command -v xdotool > /dev/null; then
    # A user types a chat line into the input (through the X server) and sends it with Enter.
    (
      # Once the other users' gifts have played, a gift is picked in the gift panel and sent;
      # channel-sim answers with the new balance and the room's notice of the gift, whose effect
      # is the user's own.
      for _ in $(seq 300); do grep -q '^own gift:' "$out/channel.txt" 2>/dev/null && break; sleep 0.2; done
      window=$(timeout 5 xdotool search --onlyvisible --name '^Orvanta$' | head -1) || exit 0
      eval "$(xdotool getwindowgeometry --shell "$window")"
      # Thirty of them (typed into the quantity box): their effect plays long enough for the shot,
      # taken as soon as the overlay shows it.
      xdotool mousemove $((X + 101)) $((Y + 505)) click 1 sleep 0.4 mousemove $((X + 330)) $((Y + 574)) click 1 \
        sleep 0.3 key ctrl+a type --delay 80 30
      xdotool sleep 0.3 mousemove $((X + 446)) $((Y + 574)) click 1
      for _ in $(seq 50); do grep -q '^own gift played' "$out/channel.txt" && break; sleep 0.2; done
      for _ in $(seq 50); do xwininfo -name '礼物特效' 2> /dev/null | grep -q IsViewable && break; sleep 0.1; done
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/room-gift.png" || true
      type_chat_line "$X" "$Y"
      sleep 0.3
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/room-typed.png" || true
      xdotool key Return
      # The emoticon picker over the input, the pointer resting on a picture.
      xdotool sleep 0.5 mousemove $((X + 515)) $((Y + 615)) click 1 sleep 0.8 mousemove $((X + 503)) $((Y + 493)) sleep 0.5
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/room-picker.png" || true
      xdotool click 1
      # The red packet announced here is grabbed with its button in the list beside the room.
      until grep -q '^red packets:' "$out/channel.txt"; do sleep 0.2; done
      sleep 0.8
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/room-redpacket-list.png" || true
      xdotool mousemove $((X + 485)) $((Y + 125)) sleep 0.2 click 1
      for _ in $(seq 25); do grep -q '^grab ' "$out/channel.txt" && break; sleep 0.2; done
      sleep 1.2
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/room-redpacket-result.png" || true
      # Then a red packet is sent through its form: the grab result's "我要发红包", then amount 10
      # (which sets the count to the server's minimum), count 1 and a password typed into the
      # form's boxes. channel-sim's answer closes the form, so the horn and the mount after it
      # stand clear of the red-packet windows.
      xdotool mousemove $((X + 545)) $((Y + 463)) click 1 sleep 1
      xdotool mousemove $((X + 836)) $((Y + 296)) click 1 sleep 0.3 key ctrl+a type --delay 80 10
      xdotool mousemove $((X + 836)) $((Y + 262)) click 1 sleep 0.3 key ctrl+a type --delay 80 1
      xdotool mousemove $((X + 859)) $((Y + 167)) click 1 sleep 0.3 key ctrl+a type --delay 80 8888
      sleep 0.5
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/room-redpacket-send.png" || true
      xdotool mousemove $((X + 840)) $((Y + 380)) click 1
    ) &
    typist=$!
  fi
  # The host forwards the server's activity switches (guard seats, the double and bonus buttons,
  # three games), then a catalogue packet claiming 65535 entries with one present and a time-window
  # packet claiming 2^32-1 with one: the room reads what is there and goes on.
  cat > "$out/host-script.txt" <<'SCRIPT'
sleep 3000
switches guard_list:1 double_button:1 bonus_chat:1 bonus_button:1 game_racing:1 game_dice:1 game_horses:1
sleep 4000
send 700 0800 00000000 17000000 2188 00000000 ffff 05000000 09030000 01 3412 63000000
send 700 0800 00000000 2a000000 2441 00000000 ff000000 05000000 ffffffff 00000000 01000000 02000000 04000000 03000000 05000000
SCRIPT
  # The gift overlay "礼物特效": a screenshot each time it maps over the room, the first two times for
  # other users' gifts (x30, then x10 once the first gifts have played).
  (
    shots=0 was=""
    for _ in $(seq 1 600); do
      now=$(xwininfo -name '礼物特效' 2>/dev/null | grep -o 'IsViewable' || true)
      if [ -n "$now" ] && [ -z "$was" ]; then
        shots=$((shots + 1))
        sleep 0.4
        ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
          "$out/room-effect-$shots.png" 2>/dev/null || true
        [ "$shots" -ge 2 ] && exit 0
      fi
      was=$now
      sleep 0.1
    done
  ) &
  local effect_shooter=$!
  local banner_clicker=""
  if command -v xdotool > /dev/null; then
    # The horn's banner over the room: its text stands at the banner's left edge for 4 s, and the
    # pointer resting on it holds it there. Then the mount entry (31 frames, 4 s) of a user who
    # comes in, and the banner is clicked: the host is sent to channel 123 and the room leaves this
    # one.
    (
      for _ in $(seq 600); do grep -q '^overlay players:' "$out/channel.txt" 2>/dev/null && break; sleep 0.2; done
      window=$(timeout 5 xdotool search --onlyvisible --name '^Orvanta$' | head -1) || exit 0
      eval "$(xdotool getwindowgeometry --shell "$window")"
      sleep 0.6
      xdotool mousemove $((X + 60)) $((Y + 64)) sleep 0.3
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/room-banner.png" || true
      # The mount asks the host for the head picture and plays once it has it, or has waited five
      # seconds: the shot once the overlay's shape (its opaque pixels) reaches below the banner.
      for _ in $(seq 100); do grep -q '^recv 700 040033750000$' "$out/host.txt" 2>/dev/null && break; sleep 0.1; done
      for _ in $(seq 75); do
        tall=$(xwininfo -shape -name '礼物特效' 2> /dev/null |
          sed -n 's/.*shape extents: *[0-9]*x\([0-9]*\).*/\1/p' | head -1)
        [ "${tall:-0}" -gt 200 ] && break
        sleep 0.2
      done
      ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
        "$out/room-mount.png" || true
      xdotool click 1 sleep 0.3 mousemove $((X + 1040)) $((Y + 690))
    ) &
    banner_clicker=$!
  fi
  # The program's per-user folders (the ad pictures among them) stay inside the demo's output.
  rm -rf "$out/config"
  echo "== host-sim starts Orvanta; the host window closes after 100 seconds"
  XDG_CONFIG_HOME="$PWD/$out/config" "$bin/host-sim" --close-after 100 --script "$out/host-script.txt" \
    -- "$out/bin/Orvanta" -userid10001 -mytoken12345 -channelid8001 > "$out/host.txt" || true
  wait "$shooter" $typist "$effect_shooter" $banner_clicker 2>/dev/null || true
  sleep 1
  kill "$channel_pid" "$web_pid" "$stream_pid" 2>/dev/null || true
  wait "$channel_pid" "$web_pid" "$stream_pid" 2>/dev/null || true
  channel_pid= web_pid= stream_pid=
  echo "== what channel-sim saw ($out/channel.txt)"
  grep -E "^(login|enter result|message (8265|8215|8198)|heartbeat)" "$out/channel.txt" | sed 's/ [0-9a-f]\{16,\}$//' || true
  echo "== the typed chat line (8201; '$chat_text' in CP936 is $(printf '%s' "$chat_text" | iconv -f UTF-8 -t GB18030 | xxd -p))"
  grep -E "^message 8201 " "$out/channel.txt" || echo "(none)"
  echo "== the gift sent (8212: performer 20001, gift, itemnum 30, payway 0, user 10001, channel 8001)"
  grep -E "^message 8212 " "$out/channel.txt" || echo "(none)"
  echo "== its answer's balance told to the host (kind 1, code 14, 12345 = 39300000)"
  grep -E "^recv 700 01000e00000039300000$" "$out/host.txt" || echo "(none)"
  echo "== the banner's click sends the host to channel 123 (kind 1, code 18: 0100 12000000 7b000000)"
  grep -E "^recv 700 0100120000007b000000$" "$out/host.txt" || echo "(none)"
  echo "== the mount asks the host for user 30003's head (kind 4: 0400 33750000); host-sim answers with kind 5"
  grep -E "^recv 700 040033750000$" "$out/host.txt" || echo "(none)"
  echo "== what the host received ($out/host.txt)"
  head -12 "$out/host.txt"
  echo "== the red packet sent through its form (8292: 10 coins, 1 packet, password 8888)"
  grep -E "^give " "$out/channel.txt" || echo "(none)"
  echo "== red packets: the grab (8294) checked with Orvanta_setup.ini's CheckCodeKey; the pending counts (host kind 17)"
  grep -E "^grab " "$out/channel.txt" || echo "(no grab)"
  python3 - "$out/channel.txt" "$bin/Orvanta_setup.ini" <<'PY' || true
import re, struct, sys, zlib
grab = next((l for l in open(sys.argv[1], encoding="utf-8", errors="replace") if l.startswith("grab ")), None)
key = next((l.split("=", 1)[1].strip() for l in open(sys.argv[2], encoding="latin-1") if l.startswith("CheckCodeKey=")), "")
if grab:
    f = dict(re.findall(r"(\w+)=(\S+)", grab))
    crc = zlib.crc32(struct.pack("<II", int(f["selfuserid"]), int(f["time"])) + bytes.fromhex(key)) & 0xFFFFFFFF
    ok = f["id"] == "41" and f["channelid"] == "8001" and int(f["crc32"]) == crc
    print("packet 41 of channel 8001, crc32 " + ("checks out" if ok else "does NOT check out (expected %d)" % crc))
PY
  echo "pending counts: $(grep -E '^recv 700 1100' "$out/host.txt" | cut -c14-15 | tr '\n' ' ')(1 2 1 0 expected)"
  echo "== the catalogue: host record 7 (21 87) and the scene list asked of web-sim"
  grep -E "^recv 700 07000000000006000000218700000000$" "$out/host.txt" || echo "(no record 7)"
  grep -E "^GET /api/scenelist" "$out/web.txt" || echo "(no scene list)"
  echo "== the ad pictures in the ad folder, compared with what web-sim serves"
  for ad in ad1.png ad2.png; do
    cmp "$out/config/pemba/common/ad_show/$ad" "$bin/webdata/files/ads/$ad" && echo "$ad identical"
  done || true
  local log
  # The program folder's log folder, or the demo's own where the build has none yet.
  log=$(ls -t "$bin"/log/Orvanta_*.log "$out"/bin/log/Orvanta_*.log 2> /dev/null | head -1 || true)
  echo "== pictures asked of rc.db that it lacks: $(iconv -c -f GB18030 -t UTF-8 "$log" | grep -c 'Failed to get rcfile' || true) (0 expected)"
  echo "== Orvanta's log ($log)"
  iconv -c -f GB18030 -t UTF-8 "$log" | tail -25
  echo "== the gift overlay mapped over the room: $(ls "$out"/room-effect-*.png 2>/dev/null | wc -l) screenshot(s)"
  echo "== screenshots: $(ls "$out"/room-*.png 2>/dev/null | wc -l) in $out"
}
room_demo

# ---- Game: the race window beside the host ----
# host-sim plays the host and the game server: two race cycles at twice the speed, the first with a
# bet restored and echoed by the server. Where xdotool is at hand, the second cycle's bet is placed
# as a user places it: chip 0.1, then a click on car 5's board (index 4); then the rules, a rank list and the
# hang-up settings are opened. Screenshots every three seconds and of each of those moments.
game_demo() {
  local script="$out/game-script.txt" transcript="$out/game-host.txt"
  rm -f "$out"/game-*.png  # every shot from this run: an earlier, longer run leaves no extra ones
  cat > "$script" <<'SCRIPT'
user 10001
tickets 1 5
cycles 2 betting 10 race 22 restore 2 500
close
SCRIPT
  echo "== host-sim starts Game; two race cycles"
  local before
  before=$(ls "$bin"/log/Game_*.log 2>/dev/null || true)
  "$bin/host-sim" --game --rate 2 --timeout 120 --script "$script" -- Game 0 > "$transcript" &
  local sim=$!
  (
    shots=0 seen=""
    while kill -0 "$sim" 2>/dev/null; do
      sleep 3
      # Shots only while Game's window is up: host-sim outlives it by a moment, and a shot then
      # would show the empty screen.
      if ! xwininfo -name 'Pemba赛车' 2> /dev/null | grep -q IsViewable; then
        [ -n "$seen" ] && break
        continue
      fi
      seen=1 shots=$((shots + 1))
      ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
        "$out/game-$(printf %02d $shots).png" 2>/dev/null || true
    done
  ) &
  local shooter=$!
  # The race under way (every car in its lane) and the round-end board, shot when Game's log says
  # its window entered those states.
  (
    log=""
    for _ in $(seq 600); do
      kill -0 "$sim" 2>/dev/null || exit 0
      [ -n "$log" ] || log=$(comm -13 <(echo "$before" | tr ' ' '\n' | sort) <(ls "$bin"/log/Game_*.log 2>/dev/null | sort) | head -1)
      [ -n "$log" ] && iconv -c -f GB18030 -t UTF-8 "$log" | grep -q '窗口状态 4 -> 5' && break
      sleep 0.2
    done
    sleep 2
    ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/game-race.png" || true
    for _ in $(seq 600); do
      kill -0 "$sim" 2>/dev/null || exit 0
      iconv -c -f GB18030 -t UTF-8 "$log" | grep -q '窗口状态 6 -> 7' && break
      sleep 0.2
    done
    sleep 0.5
    ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/game-roundend.png" || true
  ) &
  local state_shooter=$!
  if command -v xdotool > /dev/null; then
    (
      # The second betting start: Game asks for the countdown with 165 a second time.
      until [ "$(grep -c '^recv 400 242b000000000000000000000000a5000000$' "$transcript" 2>/dev/null)" -ge 2 ]; do
        kill -0 "$sim" 2>/dev/null || exit 0
        sleep 0.3
      done
      window=$(timeout 10 xdotool search --sync --onlyvisible --name Pemba | head -1)
      eval "$(xdotool getwindowgeometry --shell "$window")"
      xdotool mousemove $((X + 34)) $((Y + 349)) sleep 0.2 click 1 sleep 0.3 \
        mousemove $((X + 180)) $((Y + 255)) sleep 0.2 mousemove_relative 1 1 sleep 0.2 click 1
      shot() { ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$out/$1" || true; }
      sleep 0.5
      shot game-bet.png
      # The rules while the pointer rests on the rule button.
      xdotool mousemove $((X + 284)) $((Y + 18)) sleep 0.2 mousemove_relative 1 1 sleep 0.4
      shot game-rule.png
      # The car-god list of today, then back to the race.
      xdotool mousemove $((X + 100)) $((Y + 52)) sleep 0.2 click 1 sleep 0.6
      shot game-ranks.png
      # The champion page's list of this week: both rows of tabs.
      xdotool mousemove $((X + 160)) $((Y + 52)) sleep 0.2 click 1 sleep 0.3 \
        mousemove $((X + 100)) $((Y + 75)) sleep 0.2 click 1 sleep 0.6
      shot game-tabs.png
      xdotool mousemove $((X + 40)) $((Y + 52)) sleep 0.2 click 1 sleep 0.2
      # The hang-up settings, closed again with Esc.
      xdotool mousemove $((X + 50)) $((Y + 386)) sleep 0.2 click 1 sleep 0.6
      shot game-settings.png
      xdotool key Escape
    ) &
  fi
  wait "$sim" || true
  wait "$shooter" "$state_shooter" 2>/dev/null || true
  local log
  log=$(ls -t "$bin"/log/Game_*.log "$out"/bin/log/Game_*.log 2> /dev/null | head -1 || true)
  echo "== the transcript ($transcript): $(grep -c '^recv' "$transcript") packets from Game, $(grep -c '^send' "$transcript") to it"
  grep -E '^(recv 400 2443|recv 400 0001|exit)' "$transcript" || true
  echo "== Game's window states ($log)"
  iconv -f GB18030 -t UTF-8 "$log" | grep '窗口状态' || true
  echo "== screenshots: $(ls "$out"/game-*.png 2>/dev/null | wc -l) in $out"
}
game_demo
