# shellcheck shell=bash disable=SC2016 # the $names in jq's programs are jq's
# Sourced by the scripts of .ci/: what CI knows of this machine, of the
# presets and of the commit, each read here once. The targets' records and
# the Debian releases are read once, by their one reader, targets/records.py,
# and queried with jq: a record that cannot be read stops the script that
# sources this, with the file and why. It needs python3 and jq (.ci/install
# installs them first).
#   records JQ-ARGUMENT...  runs jq -r with those arguments on that JSON
#   this_release       prints this machine's Debian release, by its code name
#   releases           prints the Debian releases CI proves the game on, as the
#                      presets name them, by code name, one a line
#   machine            prints the release CI's machines run, by code name, on
#                      which the release is made
#   presets RELEASE [SYSTEM]  prints the presets of the targets built on
#                      RELEASE (for CMAKE_SYSTEM_NAME SYSTEM), one a line
#   built_on           prints, for each static Linux program, its preset and
#                      the release it is built on, where CI builds and the
#                      release makes it: CI's machines' release where it is
#                      one of the target's, else the newest of them
#   native             prints this machine's Debian architecture
#   cross_hosts RELEASE  prints the other Debian architectures the targets
#                      ship a .deb for on RELEASE, one a line
#   qemu_cpu ARCH      prints the processor qemu emulates for ARCH's programs,
#                      as the target's emulator sets it, if it does
#   source_date [REV]  exports SOURCE_DATE_EPOCH, which every package and the
#                      manual page are dated by, as REV's commit time (HEAD's)

facts_records=$(python3 "${BASH_SOURCE[0]%/*}/../../targets/records.py")
records() {
  jq -r "$@" <<<"$facts_records"
}

this_release() {
  records '.this'
}

releases() {
  records '.debianReleases[].codename'
}

machine() {
  records '.machine'
}

presets() {
  records --arg release "$1" --arg system "${2-}" \
    '.targets[] | select(.releases | index($release)) |
     select($system == "" or .system == $system) | .preset'
}

built_on() {
  records '.machine as $machine |
    (.debianReleases | map({(.codename): (.version | tonumber)}) | add) as $version |
    .targets[] | select(.system == "Linux") |
    "\(.preset) \(if .releases | index($machine) then $machine
                  else .releases | max_by($version[.]) end)"'
}

native() {
  dpkg --print-architecture
}

cross_hosts() {
  records --arg release "$1" --arg native "$(native)" \
    '[.targets[] | select(.deb and (.releases | index($release)) and .debian != $native) |
      .debian] | unique[]'
}

qemu_cpu() {
  records --arg arch "$1" '.targets[] | select(.deb and .debian == $arch) | .cpu | select(. != "")'
}

source_date() {
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "${1:-HEAD}")
  export SOURCE_DATE_EPOCH
}
