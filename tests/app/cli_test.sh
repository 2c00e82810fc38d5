#!/usr/bin/env bash
# Runs the game binary the way a newcomer, CI and the tools do, and checks what comes out.
# usage: cli_test.sh CASE BURROW_BINARY CONTENT_DIR
set -u
case_name=$1
burrow=$2
content=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY

fail() {
  echo "FAIL: $*"
  exit 1
}

# expect_json_line FILE REGEX: the pretty-printed report has a line matching REGEX.
expect_line() {
  grep -Eq "$2" "$1" || { cat "$1"; fail "$1 has no line matching $2"; }
}

case "$case_name" in
  headless_run)
    "$burrow" --headless --frames 300 || fail "exit code $?"
    [ -f "$XDG_DATA_HOME/burrow/prefs.sqlite3" ] || fail "no store in the user's data folder"
    ;;
  report)
    "$burrow" --headless --frames 300 --prefs "$work/p.db" --report "$work/r.json" || fail "exit code $?"
    expect_line "$work/r.json" '"scene": "MainMenu"'
    expect_line "$work/r.json" '"frames": 300'
    expect_line "$work/r.json" '"exitCode": 0'
    expect_line "$work/r.json" '"prefs": \{'
    ;;
  prefs_persist)
    "$burrow" --headless --frames 10 --prefs "$work/p.db" --pref Test.Count=7 --pref Test.Ratio=0.25 \
      || fail "first run: exit code $?"
    "$burrow" --headless --frames 10 --prefs "$work/p.db" --report "$work/r.json" || fail "second run: exit code $?"
    expect_line "$work/r.json" '"Test.Count": 7'
    expect_line "$work/r.json" '"Test.Ratio": 0.25'
    ;;
  prefs_corrupt)
    head -c 4096 /dev/urandom > "$work/p.db"
    cp "$work/p.db" "$work/original"
    "$burrow" --headless --frames 10 --prefs "$work/p.db" --report "$work/r.json" 2> "$work/err" \
      || fail "exit code $?"
    [ "$(grep -c 'prefs:' "$work/err")" = 1 ] || { cat "$work/err"; fail "expected one line about the store"; }
    moved=$(ls "$work" | grep '^p\.db\.bad-' | head -n 1)
    [ -n "$moved" ] || fail "the bad store was not kept"
    cmp -s "$work/$moved" "$work/original" || fail "the kept store differs from the bad one"
    expect_line "$work/r.json" '"prefs": \{\}'
    ;;
  bad_scene)
    "$burrow" --headless --frames 10 --scene NoSuchScene --prefs "$work/p.db" 2> "$work/err"
    code=$?
    [ "$code" = 2 ] || fail "exit code $code, expected 2"
    grep -q 'NoSuchScene' "$work/err" || { cat "$work/err"; fail "the error does not name the scene"; }
    ;;
  check_clean)
    "$burrow" check "$content" || fail "shipped content is not clean"
    ;;
  check_broken)
    cp -r "$content" "$work/content"
    mkdir -p "$work/content/templates/broken"
    printf '{"name": "x", "components": [' > "$work/content/templates/broken/BadJson.json"
    printf '{"name": "x", "components": [{"type": "NoSuchComponent"}]}' \
      > "$work/content/templates/broken/UnknownType.json"
    printf '{"name": "x", "transform": {"position": [0, 0, 0], "nope": 1}}' \
      > "$work/content/templates/broken/UnknownField.json"
    printf '{"name": "x", "active": "yes"}' > "$work/content/templates/broken/WrongType.json"
    printf '{"objects": [{"name": "a"}, {"template": "templates/broken/Missing", "name": "b"}]}' \
      > "$work/content/scenes/BrokenRef.json"
    printf '{"objects": [{"name": "a", "children": [{"template": "../outside"}]}]}' \
      > "$work/content/scenes/DotDot.json"
    printf '{"objects": [{"template": "/etc/passwd"}]}' > "$work/content/scenes/Absolute.json"
    "$burrow" check "$work/content" > "$work/out"
    code=$?
    [ "$code" != 0 ] || fail "check passed broken content"
    for needle in 'BadJson.json' 'UnknownType.json: /components/0' 'UnknownField.json: /transform/nope' \
        'WrongType.json: /active' 'BrokenRef.json: /objects/1' 'DotDot.json: /objects/0/children/0' \
        'Absolute.json: /objects/0'; do
      grep -qF "$needle" "$work/out" || { cat "$work/out"; fail "no error naming $needle"; }
    done
    ;;
  check_lints)
    # One fault of each kind that loading alone accepts, each in its own level.
    cp -r "$content" "$work/content"
    python3 - "$work/content/templates/levels" <<'PY' || fail "could not write the faults"
import json, sys
d = sys.argv[1]
def edit(name, change):
    path = f"{d}/{name}.json"
    level = json.load(open(path))
    change(level)
    json.dump(level, open(path, "w"), indent=1)
# Level1: the ball sinks a metre deeper than the play depth.
edit("Level1", lambda l: l["children"][1]["transform"]["position"].__setitem__(2, 3))
# Level2: a crate that may fall out of the play depth, and spikes in the ball's start hole.
edit("Level2", lambda l: l["children"].extend([
    {"name": "LooseCrate", "transform": {"position": [3, 6, 2]},
     "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]},
    {"template": "templates/hazards/Spikes", "name": "NearSpikes",
     "transform": {"position": [0.5, 3.5, 2]}}]))
# Level3: an enemy deep in the sand that nothing digs out; a tunnel mouth in the right ball's
# start hole.
edit("Level3", lambda l: l["children"].extend([
    {"template": "templates/enemies/Enemy", "name": "Hidden",
     "transform": {"position": [-3, -6, 2]}},
    {"template": "templates/hazards/TunnelEntrance", "name": "NearTunnel",
     "transform": {"position": [2.2, 3.0, 2]}}]))
# Level6: a fan beside the meal, and an arc whose beam crosses the ball's start hole (its posts
# stand outside it).
edit("Level6", lambda l: l["children"].extend([
    {"template": "templates/hazards/Fan", "name": "NearFan",
     "transform": {"position": [1.4, -3.6, 2]}},
    {"template": "templates/hazards/Arc", "name": "NearArc",
     "transform": {"position": [0, 4.2, 2]}}]))
# A copy of Level5 that the level controller does not list.
level = json.load(open(f"{d}/Level5.json"))
level["name"] = "Unlisted"
json.dump(level, open(f"{d}/Unlisted.json", "w"))
PY
    "$burrow" check "$work/content" > "$work/out"
    code=$?
    [ "$code" = 1 ] || { cat "$work/out"; fail "exit code $code, expected 1"; }
    while IFS='|' read -r needle; do
      [ -n "$needle" ] || continue
      grep -qF "$needle" "$work/out" || { cat "$work/out"; fail "no error naming $needle"; }
    done <<ROWS
templates/levels/Level1.json: /children/1: the body "PlayerBall" is at z = 3, off the play depth 2
templates/levels/Level2.json: /children/5: the body "LooseCrate" may leave the play depth: constraints 0
templates/levels/Level2.json: /components/0/fields/holesTomake/0: the start hole of radius 1 at (0, 3.5) reaches the hazard "NearSpikes" (/children/6)
templates/levels/Level2.json: /components/0/fields/playerBalls/0: the start hole of radius 1.5 at (0, 4.5) reaches the hazard "NearSpikes" (/children/6)
templates/levels/Level3.json: /children/8: "Hidden" lies under the sand at (-3, -6) and no start hole uncovers it
templates/levels/Level3.json: /components/0/fields/playerBalls/1: the start hole of radius 1.5 at (1.5, 4.5) reaches the hazard "NearTunnel" (/children/9)
templates/levels/Level6.json: /components/0/fields/holesTomake/0: the start hole of radius 1 at (0, 4.2) reaches the hazard "NearArc" (/children/6)
templates/levels/Level6.json: /components/0/fields/playerBalls/0: the start hole of radius 1.5 at (0, 4.2) reaches the hazard "NearArc" (/children/6)
templates/levels/Level6.json: /components/0/fields/pinkBallEnemies/0: the start hole of radius 1.5 at (0, -3.6) reaches the hazard "NearFan" (/children/5)
templates/levels/Unlisted.json: : a level template that no LevelController of scenes/ lists
ROWS
    [ "$(grep -c '^templates/levels/' "$work/out")" = 10 ] || { cat "$work/out"; fail "expected ten errors"; }
    ;;
  determinism)
    # Every shipped level, played from its winning script by two processes, reaches the same
    # state hash at every 60th frame.
    "$burrow" --headless --scene Gameplay --frames 3 --prefs "$work/count.db" --report "$work/count.json" \
      || fail "exit code $?"
    count=$(sed -n 's/.*"LevelCount": \([0-9]*\).*/\1/p' "$work/count.json")
    [ "${count:-0}" -gt 0 ] || { cat "$work/count.json"; fail "no levels"; }
    # The templates in play order; a template's winning script is named after it
    # (Level6 -> input/level6_win.json).
    names=($(grep -o '"templates/levels/[A-Za-z0-9_]*"' "$content/scenes/Gameplay.json" | tr -d '"' | sed 's|.*/||'))
    [ "${#names[@]}" = "$count" ] || fail "the scene lists ${#names[@]} levels, the game plays $count"
    for ((i = 0; i < count; i++)); do
      script="$content/input/$(echo "${names[$i]}" | tr '[:upper:]' '[:lower:]')_win.json"
      input=()
      [ -f "$script" ] && input=(--input "$script")
      # The two runs go side by side. Each is waited for by its pid: `wait -n` can miss a child
      # that ended while the other was being reaped and answer 127.
      pids=()
      for run in a b; do
        rm -f "$work/p$run.db"
        "$burrow" --headless --scene Gameplay --frames 480 --prefs "$work/p$run.db" \
          --pref Recovery.Level=$i "${input[@]}" --report "$work/$run.json" &
        pids+=($!)
      done
      for pid in "${pids[@]}"; do wait "$pid" || fail "level $((i + 1)) (${names[$i]}): exit code $?"; done
      a=$(grep '"StateTrace"' "$work/a.json")
      [ "$(echo "$a" | wc -w)" = 9 ] || { cat "$work/a.json"; fail "level $((i + 1)): expected 8 hashes"; }
      [ "$a" = "$(grep '"StateTrace"' "$work/b.json")" ] || { diff "$work/a.json" "$work/b.json"; fail "level $((i + 1)) differs between two runs"; }
    done
    ;;
  record_replay)
    # A run recorded with --record replays from the recording to the same outcome and state.
    "$burrow" --headless --scene Gameplay --frames 200 --prefs "$work/a.db" \
      --input "$content/input/level1_win.json" --record "$work/rec.json" --report "$work/a.json" \
      || fail "recording: exit code $?"
    "$burrow" --headless --scene Gameplay --frames 200 --prefs "$work/b.db" \
      --input "$work/rec.json" --report "$work/b.json" || fail "replay: exit code $?"
    expect_line "$work/b.json" '"Outcome": "Complete"'
    for key in Outcome StateHash StateTrace; do
      [ "$(grep "\"$key\"" "$work/a.json")" = "$(grep "\"$key\"" "$work/b.json")" ] \
        || { diff "$work/a.json" "$work/b.json"; fail "$key differs"; }
    done
    # A recording that cannot be written fails the run, naming it.
    "$burrow" --headless --scene Gameplay --frames 5 --prefs "$work/a.db" \
      --record "$work/no/such/folder/rec.json" 2> "$work/err"
    [ "$?" = 1 ] || fail "an unwritable recording passed"
    grep -qF "$work/no/such/folder/rec.json" "$work/err" || { cat "$work/err"; fail "the file is not named"; }
    ;;
  bad_input)
    # Every input script the game cannot play: exit 2, one message naming the file, the place and
    # what was expected, and nothing run. Each row: file name, its text, the message.
    digits=$(printf '9%.0s' $(seq 401))
    while IFS='|' read -r name text message; do
      [ -n "$name" ] || continue
      printf '%s' "$text" > "$work/$name"
      "$burrow" --headless --scene Gameplay --frames 5 --prefs "$work/p.db" --input "$work/$name" \
        2> "$work/err"
      code=$?
      [ "$code" = 2 ] || { cat "$work/err"; fail "$name: exit code $code, expected 2"; }
      grep -qF "$work/$name: $message" "$work/err" || { cat "$work/err"; fail "$name: no \"$message\""; }
    done <<ROWS
broken.json|{"frames": [|line 1, column 13: invalid JSON
beyond-double.json|{"frames": [{"frame": 2, "mouse": {"x": 1e309, "y": 1}}]}|/frames/0/mouse/x: expected a number within double range, got 1e309
digits.json|{"frames": [{"frame": 2, "mouse": {"x": $digits, "y": 1}}]}|/frames/0/mouse/x: expected a number within double range
wrong-type.json|{"frames": [{"frame": 2, "mouse": {"x": true, "y": 1}}]}|/frames/0/mouse/x: expected a number, got a boolean
frames-not-array.json|{"frames": {}}|/frames: expected an array of events, got an object
endless-drag.json|{"frames": [{"frame": 2, "drag": {"from": [0, 0], "to": [1, 1], "frames": 1e15}}]}|/frames/0/drag/frames: expected an integer from 1 to 2147483644
ROWS
    # A billion-frame drag is played as it comes, not built at load.
    printf '{"frames": [{"frame": 2, "drag": {"from": [100, 200], "to": [400, 700], "frames": 1000000000}}]}' \
      > "$work/long-drag.json"
    "$burrow" --headless --scene Gameplay --frames 5 --prefs "$work/p.db" --input "$work/long-drag.json" \
      || fail "long drag: exit code $?"
    # What is not a regular file is refused unread; a FIFO with no writer must not block.
    mkfifo "$work/fifo"
    truncate -s 17M "$work/huge.json"
    for target in "$work/fifo|not a regular file" "/dev/zero|not a regular file" \
        "$work|not a regular file" "$work/huge.json|17825792 bytes, more than the 16 MiB"; do
      path=${target%%|*}
      timeout 10 "$burrow" --headless --scene Gameplay --frames 5 --prefs "$work/p.db" --input "$path" \
        2> "$work/err"
      code=$?
      [ "$code" = 2 ] || { cat "$work/err"; fail "$path: exit code $code, expected 2"; }
      grep -qF "$path: ${target#*|}" "$work/err" || { cat "$work/err"; fail "$path: wrong message"; }
    done
    ;;
  bad_content)
    # A folder that is no content folder: exit 2 and a line saying which. Row: args|code|message.
    mkdir -p "$work/empty"
    printf 'x' > "$work/file"
    while IFS='|' read -r args want message; do
      [ -n "$args" ] || continue
      # shellcheck disable=SC2086
      "$burrow" $args > "$work/out" 2>&1
      code=$?
      [ "$code" = "$want" ] || { cat "$work/out"; fail "$args: exit code $code, expected $want"; }
      grep -qF -- "$message" "$work/out" || { cat "$work/out"; fail "$args: no \"$message\""; }
    done <<ROWS
check $work/missing|2|burrow check: no folder $work/missing
check $work/file|2|$work/file is not a folder
check $work/empty|2|$work/empty is not a content folder: it has no project.json
check /|2|/ is not a content folder
check --help|0|usage: burrow
check --frobnicate|2|check: unknown option --frobnicate
--headless --frames 2 --content $work/missing|2|content: no folder $work/missing
ROWS
    # Numbers beyond double range in project.json and in a template: named, checked, not run.
    digits=$(printf '9%.0s' $(seq 401))
    for edit in "project.json|s/\"firstScene\"/\"x\": 1e309, \"firstScene\"/|project.json: /x: bad JSON: number overflow" \
        "templates/balls/PlayerBall.json|0,/\"radius\": *[-0-9.e]*/s//\"radius\": $digits/|PlayerBall.json: /components/"; do
      IFS='|' read -r file script message <<< "$edit"
      rm -rf "$work/c" && cp -r "$content" "$work/c"
      sed -i "$script" "$work/c/$file"
      cmp -s "$work/c/$file" "$content/$file" && fail "$file: the edit did not apply"
      "$burrow" check "$work/c" > "$work/out" 2>&1
      code=$?
      [ "$code" = 1 ] || { cat "$work/out"; fail "check $file: exit code $code, expected 1"; }
      grep -qF "$message" "$work/out" || { cat "$work/out"; fail "check $file: no \"$message\""; }
      "$burrow" --headless --frames 5 --scene Gameplay --prefs "$work/p.db" --content "$work/c" \
        > "$work/out" 2>&1
      code=$?
      [ "$code" = 2 ] || { cat "$work/out"; fail "run $file: exit code $code, expected 2"; }
      grep -qF "$message" "$work/out" || { cat "$work/out"; fail "run $file: no \"$message\""; }
    done
    ;;
  bad_output)
    # --report follows a link to its target and keeps the link.
    ln -s target.json "$work/link.json"
    "$burrow" --headless --frames 2 --prefs "$work/p.db" --report "$work/link.json" || fail "link: exit code $?"
    [ -L "$work/link.json" ] || fail "the link was replaced"
    expect_line "$work/target.json" '"frames": 2'
    # A device is written straight, never replaced; a full one fails naming the file.
    "$burrow" --headless --frames 2 --prefs "$work/p.db" --report /dev/stdout > "$work/out" \
      || fail "/dev/stdout: exit code $?"
    expect_line "$work/out" '"frames": 2'
    for target in /dev/full "$work"; do
      "$burrow" --headless --frames 2 --prefs "$work/p.db" --report "$target" 2> "$work/err"
      code=$?
      [ "$code" = 1 ] || { cat "$work/err"; fail "$target: exit code $code, expected 1"; }
      grep -qF "cannot write $target" "$work/err" || { cat "$work/err"; fail "$target: wrong message"; }
    done
    [ -d "$work" ] || fail "the folder was replaced"
    # Text that is not UTF-8 is written replaced, on this run and every later one on the store.
    "$burrow" --headless --frames 1 --prefs "$work/k.db" --pref $'K\xff\xfe=3' --report "$work/r1.json" \
      || fail "non-UTF-8 key: exit code $?"
    "$burrow" --headless --frames 1 --prefs "$work/k.db" --report "$work/r2.json" \
      || fail "later run on the store: exit code $?"
    expect_line "$work/r2.json" $'"K\xef\xbf\xbd\xef\xbf\xbd": 3'
    "$burrow" --headless --frames 1 --prefs "$work/k.db" --scene $'Game\xff' --report "$work/r3.json" \
      2> "$work/err"
    code=$?
    [ "$code" = 2 ] || { cat "$work/err"; fail "non-UTF-8 scene: exit code $code, expected 2"; }
    expect_line "$work/r3.json" '"exitCode": 2'
    ;;
  no_display)
    "$burrow" --frames 1 2> "$work/err"
    code=$?
    [ "$code" = 2 ] || fail "exit code $code, expected 2"
    [ "$(wc -l < "$work/err")" = 1 ] || { cat "$work/err"; fail "expected one line"; }
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
