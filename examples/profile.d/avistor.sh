# shellcheck shell=sh
# Login hook for /etc/profile.d: shows the login news with avistor when a
# user logs in at a terminal.  Sourced by the login shell, so it must never exit,
# never wait on a login that has no terminal (scp, sftp, cron, scripts), and
# leave nothing behind but what the program itself writes and AVISTOR_SHOWN.
#
# The user data files and the error log live on a path that every workstation
# shares; see the administrator's guide for the permissions of the two
# directories.
#
# Settings: AVISTOR_BIN (the program), AVISTOR_NEWS (the news data file),
# AVISTOR_DATA (the directory of the user data files) and AVISTOR_LOG (the
# directory of the error log).  Each one is taken from the first of these that
# gives it a non-empty value:
#   1. the environment of the login shell;
#   2. the defaults file /etc/default/avistor (AVISTOR_DEFAULTS names another
#      one), a shell fragment that the Debian package installs;
#   3. the lines below, which an install from source edits.
# Until the news data file and both directories are set, the hook does nothing.
#
# The news is shown once per login: the hook exports AVISTOR_SHOWN=1 after the
# run, and does nothing in a shell that has AVISTOR_SHOWN in its environment,
# such as the nested login shells that tmux and screen start.

# ---- Settings of an install from source ------------------------------------
avistor_bin=/usr/local/bin/avistor
avistor_news=
avistor_data=
avistor_log=
# ----------------------------------------------------------------------------

# Sets avistor_bin, avistor_news, avistor_data and avistor_log by the rule
# above.  Sources the defaults file, so it runs in a subshell: whatever the file
# sets stays out of the login shell.
avistor_settings() {
    avistor_env_bin=${AVISTOR_BIN:-}
    avistor_env_news=${AVISTOR_NEWS:-}
    avistor_env_data=${AVISTOR_DATA:-}
    avistor_env_log=${AVISTOR_LOG:-}
    AVISTOR_BIN='' AVISTOR_NEWS='' AVISTOR_DATA='' AVISTOR_LOG=''
    avistor_defaults=${AVISTOR_DEFAULTS:-/etc/default/avistor}
    if [ -f "$avistor_defaults" ] && [ -r "$avistor_defaults" ]; then
        # shellcheck disable=SC1090
        . "$avistor_defaults"
    fi
    avistor_bin=${avistor_env_bin:-${AVISTOR_BIN:-$avistor_bin}}
    avistor_news=${avistor_env_news:-${AVISTOR_NEWS:-$avistor_news}}
    avistor_data=${avistor_env_data:-${AVISTOR_DATA:-$avistor_data}}
    avistor_log=${avistor_env_log:-${AVISTOR_LOG:-$avistor_log}}
}

# Succeeds when the settings name a program, a readable news data file and the
# two directories.  Not installed, not set up on this workstation or the
# shared path not mounted: the hook stays quiet.
avistor_ready() {
    [ -n "$avistor_news" ] && [ -n "$avistor_data" ] && [ -n "$avistor_log" ] || return 1
    [ -x "$avistor_bin" ] || return 1
    [ -f "$avistor_news" ] && [ -r "$avistor_news" ] || return 1
    [ -d "$avistor_data" ] || return 1
    [ -d "$avistor_log" ] || return 1
    # The program takes the user ID from USER; some login paths set only
    # LOGNAME.
    [ -n "${USER:-}${LOGNAME:-}" ] || return 1
}

avistor_login() {
    # Only an interactive shell with a terminal on standard input: anything
    # else is a program talking to the shell, and a key wait would hang it.
    case $- in
        *i*) ;;
        *) return 0 ;;
    esac
    [ -t 0 ] || return 0
    [ -t 1 ] || return 0

    # Already shown in this login.
    [ -z "${AVISTOR_SHOWN+set}" ] || return 0

    ( avistor_settings && avistor_ready ) || return 0

    # "--" ends the options, so that the news data file may be named by a
    # path that begins with "/".  All of it happens in a subshell that leaves
    # the login shell's variables alone, and the program replaces the
    # subshell, so that no shell stands between the program and the terminal's
    # signals.  /S32: Linux user names run to 32 characters; with the built-in
    # limit of 8, two users whose names share their first 8 would share one
    # record.
    (
        avistor_settings
        if [ -z "${USER:-}" ]; then
            USER=$LOGNAME
            export USER
        fi
        exec "$avistor_bin" /S32 "/D$avistor_data" "/L$avistor_log" -- "$avistor_news"
    ) || :
    AVISTOR_SHOWN=1
    export AVISTOR_SHOWN
}

avistor_login
unset -f avistor_login avistor_settings avistor_ready
unset avistor_bin avistor_news avistor_data avistor_log
