#!/usr/bin/env bash
# The fleet's trials on a real shared drive: one GlusterFS volume mounted twice
# (tests/shared-drive/glusterfs.sh), each mount one workstation, and runs of the
# program on both at once.
#
#   run-trials.sh AVISTOR [TRIAL...]          the trials across the two mounts
#   run-trials.sh --local AVISTOR [TRIAL...]  the same trials with both
#                                             "workstations" in one local directory
#
# TRIAL is one of simultaneous, pairs, killed, log; without any, all four run.
#
# When the file system cannot be started on this machine (no /dev/fuse, the
# packages cannot be installed, glusterd does not start), it prints one line
# "shared-drive tests did not run: <why>" and exits 0: nothing was tested, and
# nothing is reported as passed. Once the volume is up, every failed trial makes
# the exit status 1.
#
# The runs are not interactive: standard input is /dev/null, where the end of
# input counts as a key at every page wait, and the output goes to a file.
set -uo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME

here=$(cd "$(dirname "$0")" && pwd)
local_only=0
if [ "${1:-}" = --local ]; then
  local_only=1
  shift
fi
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 [--local] AVISTOR-BINARY [simultaneous|pairs|killed|log ...]" >&2
  exit 1
fi
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=(simultaneous pairs killed log)
for trial in "${chosen[@]}"; do
  case "$trial" in
    simultaneous | pairs | killed | log) ;;
    *)
      echo "$0: no trial named '$trial'" >&2
      exit 1
      ;;
  esac
done

state=$(mktemp -d "${TMPDIR:-/tmp}/avistor-shared-drive.XXXXXX") || exit 1
failed=0
trials=0

finish() {
  [ "$local_only" = 1 ] || "$here/glusterfs.sh" down "$state"
  if [ "$failed" = 0 ]; then
    rm -rf "$state"
  else
    echo "the trials' files are kept in $state"
  fi
}

if [ "$local_only" = 1 ]; then
  side_a=$state/local
  side_b=$state/local
  mkdir -p "$side_a"
else
  started=$(mktemp)
  "$here/glusterfs.sh" up "$state" >"$started" 2>&1
  rc=$?
  if [ $rc = 2 ]; then
    echo "shared-drive tests did not run: $(tail -n 1 "$started" | sed 's/^cannot start GlusterFS: //')"
    rm -f "$started"
    rm -rf "$state"
    exit 0
  fi
  if [ $rc != 0 ]; then
    cat "$started"
    rm -f "$started"
    echo "shared-drive tests failed: the set-up script ended with status $rc"
    exit 1
  fi
  rm -f "$started"
  side_a=$state/mnt-a
  side_b=$state/mnt-b
fi
trap finish EXIT
trap 'exit 130' INT TERM HUP

# --- helpers -----------------------------------------------------------------

# Prints the verdict of one trial: "pass NAME: FIGURES" or "FAIL NAME: FIGURES".
verdict() {
  local ok=$1 name=$2
  shift 2
  trials=$((trials + 1))
  if [ "$ok" = 0 ]; then
    echo "pass $name: $*"
  else
    failed=$((failed + 1))
    echo "FAIL $name: $*"
  fi
}

# One news data file with one plain item: news_item FILE ID TEXT [COUNT].
news_item() {
  printf '#ID %s\n#COUNT %s\n%s\n#END\n' "$2" "${4:-30000}" "$3" >"$1"
}

# Starts one run in the background in directory $1 for user $2 with the rest as
# its arguments; output to $1/out.$!; the pid is appended to the array `pids`.
start_run() {
  local dir=$1 user=$2
  shift 2
  (cd "$dir" && USER=$user exec "$bin" "$@" </dev/null >/dev/null 2>&1) &
  pids+=($!)
}

# Waits for every pid in `pids`, at most $1 seconds in all; the ones still
# running then are killed. Sets `hung` to their number and `bad_exit` to the
# number of runs that ended with a status other than 0.
wait_runs() {
  local limit=$1 pid waited=0
  hung=0
  bad_exit=0
  while [ $waited -lt $((limit * 10)) ]; do
    local running=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1 && break; done
    [ $running = 0 ] && break
    sleep 0.1
    waited=$((waited + 1))
  done
  for pid in "${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      hung=$((hung + 1))
      kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null || bad_exit=$((bad_exit + 1))
  done
  pids=()
}

# True when file $1 is a whole user data file: every line "%10lu %6hd", and a
# line end after the last one.
record_whole() {
  [ -f "$1" ] || return 1
  [ -s "$1" ] || return 0
  [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] || return 1
  awk 'length($0) != 17 || substr($0, 1, 10) !~ /^ *[0-9]+$/ || substr($0, 11, 1) != " " ||
       substr($0, 12, 6) !~ /^ *-?[0-9]+$/ { bad = 1 } END { exit bad }' "$1"
}

# The count of composite ID $2 in record $1 (0 when absent); with the ID on
# several lines, the sum, so that a duplicate shows as a wrong figure too.
count_of() {
  awk -v cid="$2" '$1 == cid { n += $2 } END { print n + 0 }' "$1"
}

# Composite IDs that appear on more than one line of record $1.
duplicates_in() {
  awk '{ seen[$1]++ } END { n = 0; for (c in seen) if (seen[c] > 1) n++; print n }' "$1"
}

# Names in directory $1 other than the record $2 and its lock file.
strays_in() {
  local name n=0
  for name in "$1"/* "$1"/.[!.]*; do
    [ -e "$name" ] || continue
    case "$(basename "$name")" in
      "$2" | "$2.lock") ;;
      *) n=$((n + 1)) ;;
    esac
  done
  echo $n
}

# The composite ID of the one item of each news data file (named relative to
# directory $1; a name that starts with "/" would read as an option), in argument
# order: one run of a throwaway user records them in that order. Sets `cids`.
calibrate() {
  local dir=$1 scratch
  shift
  scratch=$(mktemp -d "$state/calibrate.XXXXXX")
  (cd "$dir" && USER=calib "$bin" "/D$scratch" "/L$scratch" "$@" </dev/null >/dev/null 2>&1)
  mapfile -t cids < <(awk '{ print $1 }' "$scratch/calib.nws" 2>/dev/null)
  if [ ${#cids[@]} != $# ]; then
    echo "calibration run recorded ${#cids[@]} items for $# news files" \
      "(see $scratch)"
    return 1
  fi
  rm -rf "$scratch"
}

# A trial's directories: $1 its name; sets `a` and `b` to the trial's folder
# as seen from each side, with users/, log/ and news/ inside.
trial_dirs() {
  a=$side_a/$1
  b=$side_b/$1
  mkdir -p "$a/users" "$a/log" "$a/news"
  chmod 1777 "$a/users" "$a/log"
}

# Starts a run in directory $1 for user $2 (the rest are its arguments) with its
# trace of level 15 read by a watcher: once the line that opens the save comes,
# the watcher waits $3 microseconds and then kills the run with SIGKILL. With $3
# "-" the run is not killed, and the watcher writes the microseconds from that
# line to the end of the run's output to the file $watched_fifo.took. Sets
# `watched_run` and `watched_watcher` to the two pids.
watch_count=0
start_watched() {
  local dir=$1 user=$2 delay=$3
  shift 3
  watch_count=$((watch_count + 1))
  watched_fifo=$state/watch.$watch_count
  rm -f "$watched_fifo" "$watched_fifo.sleep"
  mkfifo "$watched_fifo" "$watched_fifo.sleep"
  (cd "$dir" && USER=$user exec "$bin" /DEBUG=15 "$@" </dev/null >/dev/null 2>"$watched_fifo") &
  watched_run=$!
  (
    run=$watched_run
    # Opened for reading and writing, the second FIFO never has data, so that a
    # read from it with a timeout is a sleep without starting a process.
    exec 3<"$watched_fifo" 4<>"$watched_fifo.sleep"
    while IFS= read -r -u 3 line; do
      case "$line" in
        *"to output processed list"*)
          start=${EPOCHREALTIME/./}
          if [ "$delay" = - ]; then
            cat <&3 >/dev/null
            echo $((${EPOCHREALTIME/./} - start)) >"$watched_fifo.took"
            exit 0
          fi
          [ "$delay" -gt 0 ] &&
            read -r -t "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))" -u 4 _
          kill -KILL "$run" 2>/dev/null
          break
          ;;
      esac
    done
    cat <&3 >/dev/null
  ) &
  watched_watcher=$!
}

# Prints the longest time in microseconds that a save of user $2 took in ten
# runs in directory $1 (the rest are the runs' arguments), at least 1000.
save_window() {
  local dir=$1 user=$2 i longest=1000 took
  shift 2
  local -a runs=() watchers=() files=()
  for ((i = 0; i < 10; i++)); do
    start_watched "$dir" "$user" - "$@"
    runs+=($watched_run)
    watchers+=($watched_watcher)
    files+=("$watched_fifo.took")
  done
  for i in "${runs[@]}" "${watchers[@]}"; do wait "$i"; done
  for i in "${files[@]}"; do
    took=$(cat "$i" 2>/dev/null || echo 0)
    [ "$took" -gt "$longest" ] && longest=$took
  done
  echo "$longest"
}

# --- trials ------------------------------------------------------------------

# 2 x 32 runs of one user at the same moment, half on each side, each with a
# news file of its own besides one common to all and one per side: every item's
# final count must be the number of runs that showed it.
trial_simultaneous() {
  local runs=32 i
  trial_dirs simultaneous
  news_item "$a/news/common" 1 "The item every run shows."
  news_item "$a/news/side-a" 2 "The item of the runs on one side."
  news_item "$a/news/side-b" 3 "The item of the runs on the other side."
  local files=(news/common news/side-a news/side-b)
  for ((i = 0; i < 2 * runs; i++)); do
    news_item "$a/news/own-$i" $((100 + i)) "The item of run $i alone."
    files+=("news/own-$i")
  done
  calibrate "$a" "${files[@]}" || {
    verdict 1 "2 x $runs simultaneous runs" "calibration failed"
    return
  }
  pids=()
  for ((i = 0; i < 2 * runs; i++)); do
    if ((i % 2 == 0)); then
      start_run "$a" shared /Dusers /Llog news/common news/side-a "news/own-$i"
    else
      start_run "$b" shared /Dusers /Llog news/common news/side-b "news/own-$i"
    fi
  done
  wait_runs 120
  local record=$a/users/shared.nws ok=0 want=0 got=0 lost_items=0 n
  local -a expect=($((2 * runs)) $runs $runs)
  for ((i = 0; i < 2 * runs; i++)); do expect+=(1); done
  if record_whole "$record"; then
    for ((i = 0; i < ${#cids[@]}; i++)); do
      n=$(count_of "$record" "${cids[$i]}")
      want=$((want + expect[i]))
      got=$((got + (n < expect[i] ? n : expect[i])))
      [ "$n" = "${expect[$i]}" ] || lost_items=$((lost_items + 1))
    done
  else
    ok=1
  fi
  local dups strays
  dups=$(duplicates_in "$record" 2>/dev/null || echo "?")
  strays=$(strays_in "$a/users" shared.nws)
  [ $hung = 0 ] && [ $bad_exit = 0 ] && [ $got = $want ] && [ $lost_items = 0 ] &&
    [ "$dups" = 0 ] && [ "$strays" = 0 ] || ok=1
  local torn=no
  record_whole "$record" || torn=yes
  verdict $ok "2 x $runs simultaneous runs of one user" \
    "$((want - got)) of $want increments lost, $lost_items of ${#cids[@]} items with a wrong count," \
    "common item counted $(count_of "$record" "${cids[0]}") of $((2 * runs))," \
    "torn record: $torn, duplicate entries: $dups, stray files: $strays," \
    "hung: $hung, bad exits: $bad_exit"
}

# Two runs of one user at the same moment, one on each side, each with its own
# news file, 200 times (20 users at once, ten rounds): both items recorded.
trial_pairs() {
  local trials_wanted=200 at_once=20 round u t=0 lost=0 lost_increments=0 torn=0
  trial_dirs pairs
  news_item "$a/news/first" 1 "The item of the first run."
  news_item "$a/news/second" 2 "The item of the second run."
  calibrate "$a" news/first news/second || {
    verdict 1 "$trials_wanted two-run trials" "calibration failed"
    return
  }
  local bad_runs=0 hung_runs=0
  for ((round = 0; round < trials_wanted / at_once; round++)); do
    pids=()
    for ((u = 0; u < at_once; u++)); do
      start_run "$a" "pair$round-$u" /Dusers /Llog news/first
      start_run "$b" "pair$round-$u" /Dusers /Llog news/second
    done
    wait_runs 60
    bad_runs=$((bad_runs + bad_exit))
    hung_runs=$((hung_runs + hung))
    for ((u = 0; u < at_once; u++)); do
      local record=$a/users/pair$round-$u.nws n1 n2
      t=$((t + 1))
      if ! record_whole "$record"; then
        torn=$((torn + 1))
        lost=$((lost + 1))
        continue
      fi
      n1=$(count_of "$record" "${cids[0]}")
      n2=$(count_of "$record" "${cids[1]}")
      if [ "$n1" != 1 ] || [ "$n2" != 1 ]; then
        lost=$((lost + 1))
        lost_increments=$((lost_increments + (n1 < 1) + (n2 < 1)))
      fi
    done
  done
  local strays=0 name
  for name in "$a"/users/* "$a"/users/.[!.]*; do
    [ -e "$name" ] || continue
    case "$name" in
      *.nws | *.nws.lock) ;;
      *) strays=$((strays + 1)) ;;
    esac
  done
  local ok=0
  [ $lost = 0 ] && [ $strays = 0 ] && [ $bad_runs = 0 ] && [ $hung_runs = 0 ] || ok=1
  verdict $ok "$t two-run trials" "$lost trials lost an update ($lost_increments increments lost)," \
    "torn records: $torn, stray files: $strays, hung: $hung_runs, bad exits: $bad_runs"
}

# Side a: 200 runs, each killed (SIGKILL) at a random moment of its save, while side b's runs keep saving the same user's record. The record must
# be whole after every killed run and at every moment a reader looks at it, no
# entry may be lost, and at most one stale temporary file may remain.
trial_killed_saves() {
  local kills=200 at_once=10 base=300 i
  trial_dirs killed
  news_item "$a/news/killed" 1 "The item of the runs that are killed."
  news_item "$a/news/saving" 2 "The item of the runs that save."
  calibrate "$a" news/killed news/saving || {
    verdict 1 "$kills killed saves" "calibration failed"
    return
  }
  # A record of some size, so that its save takes a moment that a kill can hit.
  local record=$a/users/victim.nws
  for ((i = 0; i < base; i++)); do printf '%10u %6d\n' $((5000000 + i)) 1; done >"$record"

  # Side b: runs that save, four at a time, until side a is done.
  local stop=$state/killed.stop
  rm -f "$stop"
  (
    pids=()
    saved=0
    while [ ! -e "$stop" ]; do
      for ((i = 0; i < 4; i++)); do start_run "$b" victim /Dusers /Llog news/saving; done
      wait_runs 60
      saved=$((saved + 4 - bad_exit))
    done
    echo $saved >"$state/killed.saved"
  ) &
  local saver=$!

  # A reader on side b: every copy of the record that it manages to read must be
  # whole and hold every entry of the start.
  (
    reads=0
    torn=0
    while [ ! -e "$stop" ]; do
      if cat "$b/users/victim.nws" >"$state/killed.snapshot" 2>/dev/null; then
        reads=$((reads + 1))
        if ! record_whole "$state/killed.snapshot" ||
          [ "$(awk '$1 >= 5000000 && $1 < 5000000 + '$base'' "$state/killed.snapshot" | wc -l)" != $base ]; then
          torn=$((torn + 1))
          cp "$state/killed.snapshot" "$state/killed.torn.$torn"
        fi
      fi
      sleep 0.01
    done
    echo "$reads $torn" >"$state/killed.reads"
  ) &
  local reader=$!

  # Side a: the killed runs, each at a delay drawn from the time a save takes here.
  local killed=0 finished=0 n=0 window
  window=$(save_window "$a" victim /Dusers /Llog news/killed)
  while [ $n -lt $kills ]; do
    local -a apids=() wpids=()
    for ((i = 0; i < at_once && n + i < kills; i++)); do
      start_watched "$a" victim $(((RANDOM * 32768 + RANDOM) % window)) /Dusers /Llog news/killed
      apids+=($watched_run)
      wpids+=($watched_watcher)
    done
    local pid status
    for pid in "${apids[@]}"; do
      wait "$pid" 2>/dev/null
      status=$?
      if [ $status = 137 ]; then
        killed=$((killed + 1))
      else
        finished=$((finished + 1))
      fi
    done
    for pid in "${wpids[@]}"; do wait "$pid"; done
    n=$((n + ${#apids[@]}))
    record_whole "$record" || cp "$record" "$state/killed.torn-after-kill.$n"
  done
  touch "$stop"
  wait $saver
  wait $reader
  rm -f "$state"/watch.*

  local reads torn saved strays whole=yes lost_base
  read -r reads torn <"$state/killed.reads"
  saved=$(cat "$state/killed.saved")
  record_whole "$record" || whole=no
  lost_base=$((base - $(awk '$1 >= 5000000 && $1 < 5000000 + '$base'' "$record" | wc -l)))
  local torn_after_kill
  torn_after_kill=$(find "$state" -maxdepth 1 -name 'killed.torn-after-kill.*' | wc -l)
  strays=$(strays_in "$a/users" victim.nws)
  local ok=0
  [ $whole = yes ] && [ "$torn" = 0 ] && [ "$torn_after_kill" = 0 ] && [ $lost_base = 0 ] &&
    [ "$strays" -le 1 ] || ok=1
  verdict $ok "$kills killed saves against saves from the other side" \
    "$killed killed after the save began (delays up to $window us), $finished had ended;" \
    "$saved runs saved meanwhile;" \
    "record whole at the end: $whole, torn after a kill: $torn_after_kill," \
    "torn of $reads reads: $torn, start entries lost: $lost_base, stale temporary files: $strays"
}

# 2 x 16 runs at the same moment append to one error log, half on each side;
# every run logs 20 reports. Every byte of the log must belong to a whole record.
trial_log() {
  local runs=16 bad=10 i
  trial_dirs log
  {
    printf '#START\nAn item whose file holds bad lines.\n'
    for ((i = 0; i < bad; i++)); do printf '#COUNT x%d\n' $i; done
    printf '#END\n#START\n'
    for ((i = 0; i < bad; i++)); do printf '#EXPIRES soon%d\n' $i; done
    printf 'Another item.\n#END\n'
  } >"$a/news/bad-lines"
  pids=()
  for ((i = 0; i < runs; i++)); do
    start_run "$a" "log-a$i" /Dusers /Llog news/bad-lines
    start_run "$b" "log-b$i" /Dusers /Llog news/bad-lines
  done
  wait_runs 120
  local log=$a/log/AVISTOR.log want=$((2 * runs * 2 * bad))
  # Records are "\n\nTime = HH:MM:SS, Date = MM/DD/YY, User ID = <id>\n<message>\n\n":
  # five lines each. A line that does not fit the next expected line counts as
  # broken, and the parser looks for the next record's start from there.
  local figures
  figures=$(awk '
    function broken() { bad_lines++; state = 0 }
    {
      if (state == 0) { if ($0 == "") state = 1; else broken(); next }
      if (state == 1) { if ($0 == "") state = 2; else broken(); next }
      if (state == 2) {
        if ($0 ~ /^Time = [0-9][0-9]:[0-9][0-9]:[0-9][0-9], Date = [0-9][0-9]\/[0-9][0-9]\/[0-9][0-9], User ID = log-[ab][0-9]+$/) state = 3
        else if ($0 == "") state = 2
        else broken()
        next
      }
      if (state == 3) {
        if ($0 ~ /^Error: #(COUNT|EXPIRES) line .* has invalid format$/) state = 4; else broken()
        next
      }
      if (state == 4) { if ($0 == "") { whole++; state = 0 } else broken(); next }
    }
    END { if (state != 0) bad_lines++; print whole + 0, bad_lines + 0 }' "$log" 2>/dev/null)
  local whole broken
  read -r whole broken <<<"${figures:-0 0}"
  local ok=0
  [ "$whole" = $want ] && [ "$broken" = 0 ] && [ $hung = 0 ] && [ $bad_exit = 0 ] || ok=1
  verdict $ok "2 x $runs runs appending to one error log" \
    "$whole of $want records whole, $broken broken lines, hung: $hung, bad exits: $bad_exit"
}

# --- the run -----------------------------------------------------------------

if [ "$local_only" = 1 ]; then
  echo "trials in one local directory ($side_a)"
else
  echo "trials across two GlusterFS mounts ($side_a, $side_b)"
fi
for trial in "${chosen[@]}"; do
  case "$trial" in
    simultaneous) trial_simultaneous ;;
    pairs) trial_pairs ;;
    killed) trial_killed_saves ;;
    log) trial_log ;;
  esac
done

if [ $failed = 0 ]; then
  echo "shared-drive tests: all $trials trials passed"
  exit 0
fi
echo "shared-drive tests failed: $failed of $trials trials"
exit 1
