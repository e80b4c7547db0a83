# shellcheck shell=bash
# Sourced by the scripts of .ci/ that keep what takes long to make (Debian
# systems, chroots) in /var/cache/zgadywanka as NAME-KEY, KEY a hash of its
# recipe. `cached NAME KEY COMMAND...` sets `cached` to that path, made by
# COMMAND PATH unless it is there, never twice at once; a run holds a shared
# lock on what it uses, so that an older one is removed only when unused.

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
