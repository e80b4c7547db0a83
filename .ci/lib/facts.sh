# shellcheck shell=bash
# Sourced by the scripts of .ci/, run from the project's root: what CI knows
# of this machine, of the presets and of the commit, each read here once.
#   this_release       prints this machine's Debian release, by its code name
#   releases           prints the Debian releases CI proves the game on, as the
#                      presets name them, by code name, one a line
#   machine            prints the release CI's machines run, by code name, on
#                      which the release is made
#   native             prints this machine's Debian architecture
#   cross_hosts RELEASE  prints the other Debian architectures the targets
#                      ship a .deb for on RELEASE, one a line
#   qemu_cpu ARCH      prints the processor qemu emulates for ARCH's programs,
#                      as the target's emulator sets it, if it does
#   source_date [REV]  exports SOURCE_DATE_EPOCH, which every package and the
#                      manual page are dated by, as REV's commit time (HEAD's)

this_release() {
  sed -n 's/^VERSION_CODENAME=//p' /etc/os-release
}

releases() {
  cmake -D PRINT=releases -P cmake/scripts/print-targets.cmake | cut -d " " -f 1
}

machine() {
  cmake -D PRINT=machine -P cmake/scripts/print-targets.cmake
}

native() {
  dpkg --print-architecture
}

cross_hosts() {
  cmake -D PRINT=debs -D RELEASE="$1" -P cmake/scripts/print-targets.cmake | cut -d " " -f 1 |
    { grep -vx "$(native)" || true; }
}

qemu_cpu() {
  cmake -D PRINT=debs -P cmake/scripts/print-targets.cmake | awk -v arch="$1" '$1 == arch { print $2 }'
}

source_date() {
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "${1:-HEAD}")
  export SOURCE_DATE_EPOCH
}
