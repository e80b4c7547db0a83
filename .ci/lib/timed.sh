# shellcheck shell=bash
# Sourced by the scripts of .ci/, which run CI as legs, each one command.
#   leg [--rerun WORDS] COMMAND...
#       runs one leg: its output is shown as it comes, and kept meanwhile.
#       It notes the leg's wall time and the processor time the machine was
#       busy meanwhile (all cores, as the kernel counts it in /proc/stat:
#       daemons a leg starts, Wine's server among them, are counted too, as
#       is anything else running). A leg that fails, none of its own legs
#       having failed, is kept (.ci/lib/kept.sh), with WORDS as the command
#       that runs it again where COMMAND is no such command.
#   leg_times STATUS NAME
#       prints the table of the legs run so far, titled NAME and this
#       machine's Debian release: a row for each leg that ended, a row
#       "failed" for the leg that was running if the script is ending in
#       it, and the total, with STATUS, as the last row. Each script calls it
#       from its EXIT trap, so that the table closes its output whether it
#       passed or failed. The script that began keeping failed legs (the
#       first to source this file) then reports them, and keeps nothing
#       when it passed.
#   side_by_side NAME LANE...
#       runs lanes of legs beside each other (below).
# A leg busy for much less than its wall time times the machine's cores
# left cores idle: another could run beside it.

# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/kept.sh"

leg_rows=()
leg_running=""
leg_first=""

# leg_busy: sets leg_busy_ticks to the time all cores have been busy since
# boot, in the kernel's clock ticks (user, nice, system, interrupts, steal).
leg_busy() {
  local _ user nice system _idle _iowait irq softirq steal _rest
  read -r _ user nice system _idle _iowait irq softirq steal _rest </proc/stat
  leg_busy_ticks=$((user + nice + system + irq + softirq + steal))
}

# leg_release: prints this machine's Debian release, as "Debian 13 (trixie)".
leg_release() {
  (
    # shellcheck disable=SC1091 # the system's own
    source /etc/os-release
    echo "Debian ${VERSION_ID:-$VERSION_CODENAME} ($VERSION_CODENAME)"
  )
}

# leg_seconds TICKS: prints TICKS in whole seconds.
leg_seconds() {
  echo $((($1 + $(getconf CLK_TCK) / 2) / $(getconf CLK_TCK)))
}

leg() {
  local rerun=() start=$SECONDS busy status errexit=false
  if [[ $1 == --rerun ]]; then
    read -r -a rerun <<<"$2"
    shift 2
  fi
  ((${#rerun[@]})) || rerun=("$@")
  leg_busy
  busy=$leg_busy_ticks
  leg_first=${leg_first:-$busy}
  leg_running="${rerun[*]}"
  kept_begin
  # The command runs with errexit as the script has it, its output both
  # shown and kept; the pipeline's status is the command's own.
  [[ $- == *e* ]] && errexit=true
  set +e
  (
    if $errexit; then set -e; fi
    kept_enter
    "$@"
  ) 2>&1 | tee -- "$kept_output"
  status=${PIPESTATUS[0]}
  if $errexit; then set -e; fi
  kept_end "$status" "${rerun[@]}"
  if ((status != 0)); then
    return "$status"
  fi
  leg_busy
  leg_rows+=("$(printf '%6d s %6d s  %s' $((SECONDS - start)) \
    "$(leg_seconds $((leg_busy_ticks - busy)))" "${rerun[*]}")")
  leg_running=""
}

leg_times() {
  local status=$1 name=$2
  echo "$name on $(leg_release): wall time of each leg, and the processor time the machine was busy"
  if ((${#leg_rows[@]})); then
    printf '%s\n' "${leg_rows[@]}"
  fi
  if [[ -n $leg_running ]]; then
    echo "  failed           $leg_running"
  fi
  leg_busy
  printf '%6d s %6d s  in all, exit status %d\n' "$SECONDS" \
    "$(leg_seconds $((leg_busy_ticks - ${leg_first:-$leg_busy_ticks})))" "$status"
  kept_report "$status"
}

# side_by_side NAME LANE...: runs each lane, a function whose legs make a
# table of their own (with its arguments: "FUNCTION ARGUMENT..." as one
# word), in the background. Each line a lane writes is shown as it is
# written, marked "NAME, LANE:"; a lane's table ends its lines. The status
# is that of the last lane to fail. For legs that wait more than they
# compute: each lane's table gives its legs' wall times, and the busy time of
# the machine, the other lanes' work included.
side_by_side() {
  local name=$1 pids=() status=0 result i lane
  shift
  for lane in "$@"; do
    (
      (
        # shellcheck disable=SC2034 # the table leg_times prints
        leg_rows=()
        leg_first=""
        kept_owner=false
        SECONDS=0
        trap 'leg_times $? "$name, $lane"' EXIT
        read -r -a words <<<"$lane"
        "${words[@]}"
      ) 2>&1 | awk -v mark="$name, $lane: " '{ print mark $0; fflush() }'
    ) &
    pids+=("$!")
  done
  for i in "${!pids[@]}"; do
    lane=${*:i+1:1}
    result=0
    wait "${pids[i]}" || result=$?
    echo "$name: the lane $lane ended with exit status $result"
    if ((result != 0)); then
      status=$result
    fi
  done
  return "$status"
}
