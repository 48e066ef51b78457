#!/usr/bin/env bash
# A real shared drive for the tests: one GlusterFS volume with one brick on
# this machine, mounted twice by two independent FUSE clients, so that each
# mount plays one workstation of the fleet.
#
#   glusterfs.sh up DIR     install the packages if missing, start glusterd with
#                           its own volume file and working directory under DIR,
#                           create and start the volume, mount it at DIR/mnt-a
#                           and DIR/mnt-b
#   glusterfs.sh down DIR   unmount both mounts and stop, by pid, only the
#                           processes that `up` started for DIR
#
# `up` exits 0 when both mounts work, 2 when the file system cannot be started
# on this machine (the last line of its output says why), 1 on a usage error.
# Everything it starts is recorded in DIR/pids so that `down` stops nothing else.
set -uo pipefail

readonly HOST=127.0.1.1   # the CLI refuses 127.0.0.1 and localhost as a brick host
readonly VOLUME=avistor-shared
readonly PACKAGES=(glusterfs-server glusterfs-client)

say() { printf '%s\n' "$*"; }

# The file system cannot be had here: say why and give up with status 2.
cannot() {
  down
  say "cannot start GlusterFS: $*"
  exit 2
}

usage() {
  say "usage: $0 up|down DIR" >&2
  exit 1
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" = 0 ] || cannot "packages ${missing[*]} are missing and this is not root"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}" >"$DIR/logs/apt.log" 2>&1; then
    # The package lists may be missing or old on a fresh machine.
    apt-get update >>"$DIR/logs/apt.log" 2>&1
    apt-get install -y --no-install-recommends "${missing[@]}" >>"$DIR/logs/apt.log" 2>&1 ||
      cannot "packages ${missing[*]} could not be installed (see $DIR/logs/apt.log)"
  fi
}

cli() {
  gluster --mode=script --glusterd-sock="$DIR/run/glusterd.socket" \
    --log-file="$DIR/logs/cli.log" "$@"
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
  local tenths=$1
  shift
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# True when process $1 still runs a command line that names this DIR, so that
# a pid that was recorded once and then reused by another process is left alone.
ours() {
  alive "$1" && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF -- "$DIR"
}

start_glusterd() {
  # One glusterd per machine: it listens on port 24007 of every address it binds.
  # (Port 24007 is 5DC7 in /proc/net/tcp; state 0A is LISTEN.)
  if awk '$2 ~ /:5DC7$/ && $4 == "0A" {found = 1} END {exit !found}' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
    cannot "port 24007 is already in use (glusterd allows one per machine)"
  fi
  mkdir -p "$DIR/glusterd/groups" "$DIR/glusterd/hooks" "$DIR/run" "$DIR/logs/glusterd"
  cat >"$DIR/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $DIR/glusterd
    option run-directory $DIR/run
    option logging-directory $DIR/logs/glusterd
    option glusterd-sockfile $DIR/run/glusterd.socket
    option transport-type socket
    option transport.socket.bind-address $HOST
    option transport.socket.listen-port 24007
    option transport.socket.keepalive-time 10
    option transport.socket.keepalive-interval 2
    option transport.socket.read-fail-log off
    option ping-timeout 0
    option event-threads 1
end-volume
EOF
  glusterd --volfile="$DIR/glusterd.vol" --pid-file="$DIR/pids/glusterd" \
    --log-file="$DIR/logs/glusterd.log" ||
    cannot "glusterd did not start (see $DIR/logs/glusterd.log)"
  wait_for 50 test -s "$DIR/pids/glusterd" || cannot "glusterd wrote no pid file"
  wait_for 100 cli volume list ||
    cannot "glusterd does not answer within 10 s (see $DIR/logs/glusterd.log)"
}

create_volume() {
  mkdir -p "$DIR/brick"
  # A brick on the root file system needs "force"; this one may be anywhere.
  cli volume create "$VOLUME" "$HOST:$DIR/brick" force >"$DIR/logs/create.log" 2>&1 ||
    cannot "volume create failed: $(tail -n 1 "$DIR/logs/create.log")"
  # Metadata caching off, so that one client sees the other's rename or append
  # at once instead of up to a second late.
  cli volume set "$VOLUME" performance.md-cache-timeout 0 >>"$DIR/logs/create.log" 2>&1 ||
    cannot "volume set failed: $(tail -n 1 "$DIR/logs/create.log")"
  cli volume start "$VOLUME" >>"$DIR/logs/create.log" 2>&1 ||
    cannot "volume start failed: $(tail -n 1 "$DIR/logs/create.log")"
  # The brick process, as glusterd reports it, is recorded for the teardown.
  local pid=""
  local i
  for ((i = 0; i < 50; i++)); do
    pid=$(cli volume status "$VOLUME" --xml 2>/dev/null |
      sed -n 's:.*<pid>\([0-9][0-9]*\)</pid>.*:\1:p' | head -n 1)
    [ -n "$pid" ] && [ "$pid" != 0 ] && alive "$pid" && break
    pid=""
    sleep 0.1
  done
  [ -n "$pid" ] || cannot "the brick process did not start (see $DIR/logs/glusterd)"
  echo "$pid" >"$DIR/pids/brick"
  # Its control socket is made outside DIR; the teardown removes it.
  tr '\0' '\n' <"/proc/$pid/cmdline" | sed -n '/^-S$/{n;p;q}' >"$DIR/pids/brick-socket"
}

mount_client() {
  local name=$1
  local point="$DIR/mnt-$name"
  mkdir -p "$point"
  # Attribute, entry and negative caching off in the kernel as well.
  glusterfs --volfile-server="$HOST" --volfile-id="$VOLUME" \
    --attribute-timeout=0 --entry-timeout=0 --negative-timeout=0 \
    --pid-file="$DIR/pids/client-$name" --log-file="$DIR/logs/client-$name.log" "$point" ||
    cannot "mounting client $name failed (see $DIR/logs/client-$name.log)"
  wait_for 100 mountpoint -q "$point" ||
    cannot "client $name is not mounted after 10 s (see $DIR/logs/client-$name.log)"
}

up() {
  # A fresh directory each time: an old volume definition would make the create fail.
  if [ -d "$DIR" ] && [ -n "$(ls -A "$DIR")" ]; then
    say "$DIR is not empty; name a new or empty one" >&2
    exit 1
  fi
  mkdir -p "$DIR/pids" "$DIR/logs" || cannot "cannot create $DIR"
  [ -c /dev/fuse ] || cannot "no /dev/fuse on this machine"
  install_packages
  command -v glusterd >/dev/null || cannot "glusterd is not installed"
  start_glusterd
  create_volume
  mount_client a
  mount_client b
  # Both mounts must show one volume: a file made through one is seen through the other.
  echo probe >"$DIR/mnt-a/.probe" && wait_for 20 test -s "$DIR/mnt-b/.probe" ||
    cannot "a file written through mount a does not appear through mount b"
  rm -f "$DIR/mnt-a/.probe"
  say "GlusterFS volume $VOLUME is mounted at $DIR/mnt-a and $DIR/mnt-b"
}

stop_pid() {
  local name=$1
  local pid
  pid=$(cat "$DIR/pids/$name" 2>/dev/null) || return 0
  if ours "$pid"; then
    kill "$pid" 2>/dev/null
    local i=0
    while alive "$pid" && [ $i -lt 50 ]; do
      sleep 0.1
      i=$((i + 1))
    done
    alive "$pid" && kill -KILL "$pid" 2>/dev/null
  fi
  rm -f "$DIR/pids/$name"
}

down() {
  local name
  for name in a b; do
    if mountpoint -q "$DIR/mnt-$name" 2>/dev/null; then
      umount "$DIR/mnt-$name" 2>/dev/null || umount -l "$DIR/mnt-$name" 2>/dev/null
    fi
    stop_pid "client-$name"
  done
  # The volume is left defined: its definition lives in DIR/glusterd and goes
  # with DIR. Stopping the brick and glusterd by their pids is all it needs.
  stop_pid brick
  local socket
  socket=$(cat "$DIR/pids/brick-socket" 2>/dev/null)
  case "$socket" in
    */*.socket) rm -f "$socket" ;;
  esac
  rm -f "$DIR/pids/brick-socket"
  stop_pid glusterd
}

[ $# -eq 2 ] || usage
case "$2" in
  /*) DIR=$2 ;;
  *) DIR=$(pwd)/$2 ;;
esac
readonly DIR
case "$1" in
  up) up ;;
  down) down ;;
  *) usage ;;
esac
