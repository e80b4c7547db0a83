# shellcheck shell=bash
# Sourced by .ci/lib/timed.sh: what a failed leg leaves, kept after the run
# and reported at its end, so that a red CI's last screen names the cause
# and a command that shows it again.
#
# The first script to source this file makes the folder failed legs are
# kept in, /var/tmp/zgadywanka-failed.*, and hands it to every script it
# runs (ZGADYWANKA_CI_KEPT; .ci/on-debian mounts it in its system). A leg
# that fails, none of its own legs having failed (each leg hands its legs the
# path of the legs it runs in, ZGADYWANKA_LEG_PATH), leaves there a folder
# of its own: its output, what it ran, on which Debian release, how to run it
# again (ZGADYWANKA_LEG_PLACE: .ci/leg sets it, so that the command runs the
# leg as CI ran it) and, of each build folder below where it ran in which
# CTest found tests failing meanwhile, CTest's log and list of them. At its
# end that first script reports each such leg, with the first lines of each
# test's failure; when it passed, it keeps nothing.

kept_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
kept_owner=false
if [[ -z ${ZGADYWANKA_CI_KEPT-} ]]; then
  ZGADYWANKA_CI_KEPT=$(mktemp -d /var/tmp/zgadywanka-failed.XXXXXX)
  export ZGADYWANKA_CI_KEPT
  kept_owner=true
fi

# kept_begin: before a leg, the file its output is kept in meanwhile,
# kept_output, and its place in the path of legs, kept_id.
kept_begin() {
  kept_id=$RANDOM$RANDOM$RANDOM
  kept_output=$(mktemp "$ZGADYWANKA_CI_KEPT/.output.XXXXXX")
  touch "$kept_output.since"
}

# kept_enter: in the leg's own process, the path of legs its legs run in.
kept_enter() {
  ZGADYWANKA_LEG_PATH="${ZGADYWANKA_LEG_PATH-}/$kept_id"
  export ZGADYWANKA_LEG_PATH
}

# kept_end STATUS RERUN...: after a leg, which keeps it if it failed and no
# leg of its own did.
kept_end() {
  local status=$1 dir failed build words
  shift
  if ((status != 0)) &&
    ! cat "$ZGADYWANKA_CI_KEPT"/*/path 2>/dev/null | grep -qE "/$kept_id(/|\$)"; then
    dir=$(mktemp -d "$ZGADYWANKA_CI_KEPT/$(date -u +%Y%m%dT%H%M%S).XXXXXX")
    mv "$kept_output" "$dir/output.log"
    echo "${ZGADYWANKA_LEG_PATH-}/$kept_id" >"$dir/path"
    {
      echo "$(leg_release), exit status $status"
      # The words as the shell reads them back.
      printf -v words '%q ' "$@"
      echo "${words% }"
      echo "${ZGADYWANKA_LEG_PLACE:+$ZGADYWANKA_LEG_PLACE }${words% }"
    } >"$dir/leg"
    while IFS= read -r -d '' failed; do
      build=${failed%/Testing/Temporary/*}
      build=${build#"$PWD"}
      build=${build#/}
      mkdir -p "$dir/ctest/${build:-.}"
      cp "$failed" "${failed%/*}/LastTest.log" "$dir/ctest/${build:-.}/"
    done < <(find "$PWD" -path "$ZGADYWANKA_CI_KEPT" -prune -o \
               -path '*/Testing/Temporary/LastTestsFailed.log' -newer "$kept_output.since" -print0)
  fi
  rm -f "$kept_output" "$kept_output.since"
}

# kept_failures LOG TEST: the first lines of each failure of TEST in CTest's
# LOG: of a Python test, the header and the error's own lines of each
# failure unittest reports; of any other, its output's last lines.
kept_failures() {
  awk -v test="$2" '
    $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, "Test: ") + 6) == test { found = 1; next }
    found && /^Output:$/ { getline; output = 1; next }
    output && /^<end of output>$/ { exit }
    output { lines[++n] = $0 }
    END {
      blocks = 0
      for (i = 1; i <= n; i++) {
        if (lines[i] !~ /^(FAIL|ERROR): /) continue
        if (++blocks > 5) { print "(and more)"; break }
        print lines[i]
        shown = 0
        for (j = i + 2; j <= n && lines[j] !~ /^(=+|-+)$/; j++) {
          if (lines[j] ~ /^[^ ]/ && lines[j] !~ /^Traceback / && shown++ < 4) print "  " lines[j]
        }
      }
      if (blocks == 0) for (i = (n > 10 ? n - 9 : 1); i <= n; i++) print lines[i]
    }' "$1"
}

# kept_report STATUS: at the end of the first script, each kept leg;
# nothing is kept when STATUS is 0.
kept_report() {
  local status=$1 dir releases commit named rerun other logs failed test line
  if ! $kept_owner; then
    return 0
  fi
  if ((status == 0)); then
    rm -rf "$ZGADYWANKA_CI_KEPT"
    return 0
  fi
  rm -f "$ZGADYWANKA_CI_KEPT"/.output.*
  if ! compgen -G "$ZGADYWANKA_CI_KEPT/*/leg" >/dev/null; then
    echo "No leg failed: the script itself did, as its output says above."
    rm -rf "$ZGADYWANKA_CI_KEPT"
    return 0
  fi
  # shellcheck disable=SC1091 # the first script's tree's facts
  releases=$(bash -c 'source "$1/.ci/lib/facts.sh" && releases' kept "$kept_root") || true
  commit=$(git -C "$kept_root" rev-parse --short HEAD 2>/dev/null) || true
  echo
  echo "What failed, kept in $ZGADYWANKA_CI_KEPT:"
  for dir in "$ZGADYWANKA_CI_KEPT"/*/; do
    dir=${dir%/}
    {
      read -r line
      read -r command
      read -r rerun
    } <"$dir/leg"
    echo
    echo "FAILED: $command"
    echo "  on $line"
    if [[ $command =~ --preset[[:space:]]+([^[:space:]]+) ]]; then
      echo "  workflow preset: ${BASH_REMATCH[1]}"
    fi
    logs=()
    if [[ -d $dir/ctest ]]; then
      mapfile -t logs < <(find "$dir/ctest" -name LastTestsFailed.log | sort)
    fi
    for failed in "${logs[@]}"; do
      echo "  tests that failed in the build folder $(dirname "${failed#"$dir/ctest/"}"):"
      while IFS= read -r test; do
        echo "    $test"
        kept_failures "${failed%/*}/LastTest.log" "$test" | sed 's/^/      /'
      done < <(cut -d : -f 2- "$failed")
      echo "    CTest's log: ${failed%/*}/LastTest.log"
    done
    if ((${#logs[@]} == 0)); then
      echo "  the last lines of its output:"
      tail -n 12 "$dir/output.log" | sed 's/^/    /'
    fi
    echo "  its whole output: $dir/output.log"
    echo "  run it again${commit:+ from commit $commit}, as root after .ci/install:"
    echo "    $rerun"
    # The same leg on each other release, where the command names its release.
    named=""
    for other in $releases; do
      if [[ " $rerun " == *" $other "* ]]; then
        named=$other
      fi
    done
    for other in $releases; do
      if [[ -n $named && $other != "$named" ]]; then
        line=" $rerun "
        line=${line// $named / $other }
        echo "  on $other:"
        echo "   ${line% }"
      fi
    done
  done
}
