#!/usr/bin/env bash
# Proves README commands 1 and 2 on a fresh machine. It makes a fresh Debian 12
# root (mmdebstrap --variant=apt) from this machine's own apt sources, clones
# the committed HEAD into it and runs `bash scripts/demo.sh`, then
# `bash scripts/test.sh`, inside it with a clean environment, and prints each
# command's time and result and the test counts. It exits non-zero when either
# command fails.
#
# Everything happens in one scratch folder, made with mktemp under
# $QX_FRESH_DIR (default /var/tmp: it needs about 15 GB of disk) and removed at
# the end, also after a failure or an interruption. /proc, /sys and /dev are
# bound into the root inside a private mount namespace that lives only as long
# as each command, so no mount ever shows on this machine; the removal checks
# that none does and never crosses into another file system. Needs root.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
base="${QX_FRESH_DIR:-/var/tmp}"
needed_kb=$(( 15 * 1024 * 1024 ))
in_root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

say() { echo "fresh-check: $*"; }
die() { echo "fresh-check: $*" >&2; exit 1; }
seconds() { date +%s; }
duration() { printf '%d min %02d s' $(( $1 / 60 )) $(( $1 % 60 )); }

[ "$(id -u)" -eq 0 ] || die "must run as root (mmdebstrap, mount and chroot need it)"
for tool in mmdebstrap unshare chroot mount git findmnt; do
  command -v "$tool" >/dev/null || die "$tool is missing (apt-get install mmdebstrap util-linux git)"
done
head="$(git -C "$repo" rev-parse --verify HEAD)"
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  say "note: uncommitted changes are not checked; the root gets the committed HEAD"
fi
[ -d "$base" ] || die "$base does not exist (QX_FRESH_DIR)"
free_kb="$(df -Pk "$base" | awk 'NR == 2 { print $4 }')"
[ "$free_kb" -ge "$needed_kb" ] \
  || die "$base has $(( free_kb / 1024 / 1024 )) GB free; a fresh root and its builds need 15 GB (QX_FRESH_DIR)"

scratch="$(mktemp -d "$base/qx5t-fresh.XXXXXX")"
root="$scratch/root"

# Mount points at or under the root, as this machine's mount table shows them.
mounts_under_root() {
  findmnt -rn -o TARGET | awk -v r="$root" '$0 == r || index($0, r "/") == 1'
}

# Processes whose root directory is the fresh root (left behind by a command,
# or still running when the check is interrupted).
root_processes() {
  local p link
  for p in /proc/[0-9]*; do
    link="$(readlink "$p/root" 2>/dev/null)" || continue
    if [ "$link" = "$root" ] || [ "${link#"$root"/}" != "$link" ]; then
      echo "${p#/proc/}"
    fi
  done
}

stop_root_processes() {
  local pids signal
  for signal in TERM TERM KILL; do
    pids="$(root_processes)"
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086
    kill -"$signal" $pids 2>/dev/null || true
    sleep 1
  done
  pids="$(root_processes)"
  [ -z "$pids" ] || echo "fresh-check: processes still running in the root: $pids" >&2
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  set +e
  stop_root_processes
  # Nothing is mounted on this machine's side; should anything be, it is
  # unmounted (deepest first) before anything is removed, and the removal is
  # refused while a mount remains.
  local target
  for target in $(mounts_under_root | sort -r); do
    umount -R -l "$target" || echo "fresh-check: could not unmount $target" >&2
  done
  if [ -n "$(mounts_under_root)" ]; then
    echo "fresh-check: mounts remain under $root; $scratch is left in place:" >&2
    mounts_under_root >&2
    exit 1
  fi
  case "$scratch" in
    "$base"/qx5t-fresh.??????) rm -rf --one-file-system -- "$scratch" ;;
    *) echo "fresh-check: refusing to remove $scratch" >&2; status=1 ;;
  esac
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The binary package sources of this machine's apt configuration, as deb822
# stanzas (mmdebstrap reads them on standard input): one-line entries of
# sources.list and *.list converted, enabled "deb" stanzas of *.sources copied.
# Source-package entries stay out: a fresh machine has none, and setup adds
# the ones it needs.
host_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '
      /^[ \t]*deb[ \t]/ {
        sub(/#.*/, ""); n = split($0, w, /[ \t]+/); i = 1
        while (w[i] != "deb") i++
        i++
        opts = ""
        if (w[i] ~ /^\[/) {
          while (1) { opts = opts " " w[i]; if (w[i] ~ /\]$/) break; i++ }
          i++
          gsub(/[][]/, "", opts)
        }
        uri = w[i++]; suite = w[i++]; comps = ""
        for (; i <= n; i++) if (w[i] != "") comps = comps " " w[i]
        if (uri ~ /^cdrom:/) next
        print "Types: deb"; print "URIs: " uri; print "Suites: " suite
        if (comps != "") print "Components:" comps
        m = split(opts, o, " ")
        for (j = 1; j <= m; j++) {
          k = o[j]; v = k; sub(/=.*/, "", k); sub(/^[^=]*=/, "", v); gsub(/,/, " ", v)
          if (k == "arch") k = "Architectures"; else if (k == "lang") k = "Languages"
          else if (k == "target") k = "Targets"
          else {
            # signed-by becomes Signed-By, and so on.
            c = split(k, part, "-"); k = ""
            for (q = 1; q <= c; q++) k = k (q > 1 ? "-" : "") toupper(substr(part[q], 1, 1)) substr(part[q], 2)
          }
          print k ": " v
        }
        print ""
      }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; ORS = "" }
      {
        n = split($0, line, "\n"); binary = 0; enabled = 1; out = ""
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^#/) continue
          if (line[i] !~ /^[ \t]/) {
            key = tolower(line[i]); sub(/:.*/, "", key)
            value = line[i]; sub(/^[^:]*:[ \t]*/, "", value)
            if (key == "types") {
              if ((" " value " ") ~ /[ \t]deb[ \t]/) binary = 1
              line[i] = "Types: deb"
            }
            if (key == "enabled" && tolower(value) ~ /^no/) enabled = 0
          }
          out = out line[i] "\n"
        }
        if (binary && enabled) print out "\n"
      }' "$file"
  done
}

host_sources > "$scratch/sources"
grep -q '^URIs:' "$scratch/sources" || die "no binary package source found in /etc/apt"

overall=$(seconds)
start=$(seconds)
say "making a fresh Debian 12 root in $root"
# In a mount namespace of its own: the mounts mmdebstrap makes while it
# installs go with it, even when it is interrupted.
unshare --mount --propagation private -- \
  mmdebstrap --variant=apt --mode=root bookworm "$root" - < "$scratch/sources"
[ -s "$root/etc/resolv.conf" ] || say "warning: the root has no /etc/resolv.conf; name lookups may fail"
results=("fresh root: made in $(duration $(( $(seconds) - start )))")
say "${results[0]}"

checkout="$root/root/qx5t"
git init -q "$checkout"
git -C "$checkout" fetch -q "$repo" HEAD
[ "$(git -C "$checkout" rev-parse FETCH_HEAD)" = "$head" ] || die "the clone did not get HEAD $head"
git -C "$checkout" checkout -q -b main FETCH_HEAD
say "cloned $head into /root/qx5t"

# Runs one command line in /root/qx5t inside the root, with a clean environment
# and no input, in a mount namespace of its own (its mounts go with it).
run_in_root() {
  unshare --mount --propagation private -- /bin/bash -euc '
    root="$1" path="$2" command="$3"
    for fs in proc sys dev; do mount --rbind "/$fs" "$root/$fs"; done
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    exec chroot "$root" /usr/bin/env -i HOME=/root PATH="$path" \
      /bin/bash -c "cd /root/qx5t && $command"' _ "$root" "$in_root_path" "$1" </dev/null
}

failed=0
number=0
for command in "bash scripts/demo.sh" "bash scripts/test.sh"; do
  number=$(( number + 1 ))
  log="$scratch/command-$number.log"
  say "command $number: $command"
  start=$(seconds)
  # In the background, so that a signal reaches the trap at once.
  ( set +e; run_in_root "$command" 2>&1 | tee "$log"; exit "${PIPESTATUS[0]}" ) &
  status=0
  wait "$!" || status=$?
  stop_root_processes
  elapsed=$(( $(seconds) - start ))
  if [ "$status" -eq 0 ]; then
    results+=("command $number ($command): passed in $(duration "$elapsed")")
  else
    results+=("command $number ($command): FAILED (exit $status) after $(duration "$elapsed")")
    failed=1
  fi
done

echo
say "summary for $head"
for line in "${results[@]}"; do say "$line"; done
# scripts/test.sh ends with one line per test pass.
grep -E '^test: ' "$scratch/command-2.log" | sed 's/^/fresh-check:   /' || say "  (no test counts: command 2 stopped early)"
say "total $(duration $(( $(seconds) - overall )))"
exit "$failed"
