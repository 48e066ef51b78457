# shellcheck shell=sh
# Login hook for /etc/profile.d: shows the login news with avistor when a
# user logs in at a terminal.  Sourced by the login shell, so it must never exit,
# never wait on a login that has no terminal (scp, sftp, cron, scripts), and
# leave nothing behind but what the program itself writes.
#
# The user data files and the error log live on a path that every workstation
# shares; see the administrator's guide for the permissions of the two
# directories.  Each setting can be overridden from the environment.

AVISTOR_BIN=${AVISTOR_BIN:-/usr/local/bin/avistor}
AVISTOR_NEWS=${AVISTOR_NEWS:-/srv/avistor/news.txt}
AVISTOR_DATA=${AVISTOR_DATA:-/srv/avistor/users}
AVISTOR_LOG=${AVISTOR_LOG:-/srv/avistor/log}

avistor_login() {
    # Only an interactive shell with a terminal on standard input: anything
    # else is a program talking to the shell, and a key wait would hang it.
    case $- in
        *i*) ;;
        *) return 0 ;;
    esac
    [ -t 0 ] || return 0
    [ -t 1 ] || return 0

    # Not installed or not set up on this workstation: stay quiet.
    [ -x "$AVISTOR_BIN" ] || return 0
    [ -f "$AVISTOR_NEWS" ] && [ -r "$AVISTOR_NEWS" ] || return 0
    [ -d "$AVISTOR_DATA" ] || return 0
    [ -d "$AVISTOR_LOG" ] || return 0

    # The program takes the user ID from USER; some login paths set only
    # LOGNAME.
    if [ -z "${USER:-}" ]; then
        [ -n "${LOGNAME:-}" ] || return 0
        USER=$LOGNAME
        export USER
    fi

    # An argument that begins with "/" is an option, so the news data file is
    # named from its own directory, in a subshell that leaves the login
    # shell's directory alone.  /S32: Linux user names run to 32 characters;
    # with the built-in limit of 8, two users whose names share their first 8
    # would share one record.
    (
        cd "$(dirname "$AVISTOR_NEWS")" &&
            exec "$AVISTOR_BIN" /S32 "/D$AVISTOR_DATA" "/L$AVISTOR_LOG" \
                "./$(basename "$AVISTOR_NEWS")"
    ) || :
}

avistor_login
unset -f avistor_login
unset AVISTOR_BIN AVISTOR_NEWS AVISTOR_DATA AVISTOR_LOG
