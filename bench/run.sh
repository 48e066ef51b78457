#!/usr/bin/env bash
# Benchmark of a whole run: generates news data files of 25,000, 50,000 and
# 100,000 items (about 10 MB at the largest) and, for each, a user record that
# already holds every item, so that nothing is due. It then times a full run of
# the program over them against `wc -l` over the same bytes and the CRC alone,
# and reports the peak memory of the full run.
#
#   bench/run.sh [avistor binary] [CRC tool]
#
# The CRC tool, when given, is a program that reads the file named by its only
# argument and computes the CRC-16 of its bytes; without it that column is empty.
# Each figure is the best of REPEAT runs (default 3).
set -euo pipefail

AVISTOR=${1:-build/avistor}
CRC_TOOL=${2:-}
REPEAT=${REPEAT:-3}
read -r -a SIZES <<<"${SIZES:-25000 50000 100000}"

[ -x "$AVISTOR" ] || { echo "bench: no program at $AVISTOR (build it first)" >&2; exit 1; }
AVISTOR=$(cd "$(dirname "$AVISTOR")" && pwd)/$(basename "$AVISTOR")
if [ -n "$CRC_TOOL" ]; then
  [ -x "$CRC_TOOL" ] || { echo "bench: no CRC tool at $CRC_TOOL" >&2; exit 1; }
  CRC_TOOL=$(cd "$(dirname "$CRC_TOOL")" && pwd)/$(basename "$CRC_TOOL")
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/avistor-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Writes <items> news items to <news file> and the matching user record, one
# entry per item with a shown count of 1, to <record>. The composite ID is
# computed here independently of the program (CRC-16/CCITT-FALSE over the text
# lines, ID x 65535 + CRC in 32 bits); if the two disagreed, items would be due.
generate() {
  perl -e '
    use strict; use warnings;
    my ($n, $news, $record) = @ARGV;
    my @table;
    for my $i (0 .. 255) {
      my $c = $i << 8;
      for (1 .. 8) { $c = ($c & 0x8000) ? (($c << 1) ^ 0x1021) : ($c << 1); $c &= 0xFFFF; }
      push @table, $c;
    }
    open(my $nf, ">", $news) or die "$news: $!";
    open(my $rf, ">", $record) or die "$record: $!";
    my $pad = "The quick brown fox jumps over the lazy dog while the server is down";
    for my $i (1 .. $n) {
      my $id = $i % 30000;
      my $text = sprintf("Item %06d: %s for maintenance.", $i, $pad);
      my $crc = 0xFFFF;
      for my $b (unpack("C*", $text)) {
        $crc = ((($crc << 8) & 0xFFFF) ^ $table[(($crc >> 8) ^ $b) & 0xFF]);
      }
      print $nf "#ID $id\n$text\n#END\n";
      printf $rf "%10u %6d\n", ($id * 65535 + $crc) % 4294967296, 1;
    }
    close($nf) or die; close($rf) or die;
  ' "$@"
}

now() { echo "${EPOCHREALTIME/,/.}"; }

# News data files are named relative to the working directory: a name that
# begins with "/" would be read as an option.

# Best wall-clock time of REPEAT runs of the command, in seconds; ends the
# script when the command fails.
best_of() {
  local best="" start end
  for _ in $(seq "$REPEAT"); do
    start=$(now)
    "$@" >/dev/null || { echo "bench: $* failed" >&2; exit 1; }
    end=$(now)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" \
             'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
  done
  printf '%.3f' "$best"
}

full_run() {
  "$AVISTOR" /UBENCH "/D$work/users" "/L$work/log" news.txt </dev/null
}

echo "work directory $work ($(stat -f -c %T "$work"); the full run's save includes an fsync)"
printf '%-8s %10s %14s %10s %10s %8s %14s\n' items bytes "full run (s)" "wc -l (s)" "CRC (s)" run/wc "peak RSS (MB)"
for n in "${SIZES[@]}"; do
  rm -rf "${work:?}/users" "$work/log"
  mkdir -p "$work/users" "$work/log"
  generate "$n" "$work/news.txt" "$work/users/BENCH.nws"
  cp "$work/users/BENCH.nws" "$work/record.orig"
  bytes=$(stat -c %s "$work/news.txt")

  # One checked run first: nothing may be shown, logged or changed, and it must
  # end well before a single page wait would.
  out=$(timeout 120 "$AVISTOR" /UBENCH "/D$work/users" "/L$work/log" news.txt \
        </dev/null 2>&1) || {
    echo "bench: the run over $n items failed or timed out" >&2; exit 1; }
  if [ -n "$out" ]; then
    echo "bench: the run over $n items printed something (items were due?):" >&2
    printf '%s\n' "$out" | head -5 >&2
    exit 1
  fi
  cmp -s "$work/record.orig" "$work/users/BENCH.nws" ||
    { echo "bench: the user record changed in a run where nothing was due" >&2; exit 1; }
  [ ! -s "$work/log/AVISTOR.log" ] ||
    { echo "bench: the run logged errors:" >&2; head -5 "$work/log/AVISTOR.log" >&2; exit 1; }

  run_s=$(best_of full_run)
  wc_s=$(best_of wc -l "$work/news.txt")
  crc_s="-"
  [ -z "$CRC_TOOL" ] || crc_s=$(best_of "$CRC_TOOL" "$work/news.txt")
  rss_kb=$( { /usr/bin/time -f '%M' "$AVISTOR" /UBENCH "/D$work/users" "/L$work/log" \
              news.txt </dev/null >/dev/null; } 2>&1 | tail -1)
  awk -v n="$n" -v bytes="$bytes" -v run="$run_s" -v wc="$wc_s" -v crc="$crc_s" -v rss="$rss_kb" \
    'BEGIN { printf "%-8s %10s %14s %10s %10s %8.1f %14.1f\n", n, bytes, run, wc, crc,
             (wc > 0 ? run / wc : 0), rss / 1024 }'
  cmp -s "$work/record.orig" "$work/users/BENCH.nws" ||
    { echo "bench: the user record changed during the timed runs" >&2; exit 1; }
done
