# shellcheck shell=bash
# Sourced by the scripts of .ci/ that keep what takes long to make: the
# Debian systems that .ci/on-debian runs the legs in, and the chroots and
# testbeds of .ci/debian. Each is kept in /var/cache/zgadywanka as NAME-KEY,
# KEY a hash of what made it, so that a changed recipe makes it anew.
#
# `cached NAME KEY COMMAND...` sets `cached` to the path of NAME-KEY, made
# by COMMAND... (given the path to make it at as its last argument) unless
# it is there. One run makes it while another that needs it waits for it:
# runs side by side never make it twice. A run that uses NAME holds a shared
# lock on it as long as the run lives, so that one of an older recipe (or
# one cut short) is removed only once no run uses it.

cache_folder=/var/cache/zgadywanka

cached() {
  local name=$1 key=$2 making using
  shift 2
  cached=$cache_folder/$name-$key
  mkdir -p "$cache_folder"
  exec {making}>"$cache_folder/$name.lock" {using}>"$cache_folder/$name.use"
  flock "$making"
  if [[ ! -e $cached ]]; then
    echo "cache: making $cached"
    flock "$using"
    rm -rf --one-file-system "$cache_folder/$name-"*
    flock --unlock "$using"
    "$@" "$cached.new"
    mv "$cached.new" "$cached"
  fi
  flock --unlock "$making"
  flock --shared "$using"
}
