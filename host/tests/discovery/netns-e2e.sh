#!/bin/sh
# A teacher's namespace and a pupil's namespace joined by a veth pair: rooms announced in one
# are discovered from the other. Everything broadcast stays inside the two namespaces, which are
# removed at the end.
set -u
driver="$1"
teacher="lumor-teacher-$$"
pupil="lumor-pupil-$$"
work="$(mktemp -d)"
announcers=""

cleanup() {
  for pid in $announcers; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  ip netns del "$teacher" 2>/dev/null
  ip netns del "$pupil" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

if ! ip netns add "$teacher" 2>/dev/null; then
  echo "netns-e2e: cannot create network namespaces here; skipped" >&2
  exit 77
fi
ip netns add "$pupil"
ip link add "t$$" netns "$teacher" type veth peer name "p$$" netns "$pupil"
ip -n "$teacher" link set lo up
ip -n "$pupil" link set lo up
ip -n "$teacher" link set "t$$" up
ip -n "$pupil" link set "p$$" up
ip -n "$teacher" addr add 10.77.0.1/24 dev "t$$"
ip -n "$pupil" addr add 10.77.0.2/24 dev "p$$"
ip -n "$teacher" route add default via 10.77.0.2
ip -n "$pupil" route add default via 10.77.0.1

failures=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"; echo "  expected: $2"; echo "  actual:   $3"
    failures=$((failures + 1))
  fi
}

start_announcer() {  # output file, then the driver's announce arguments
  out="$1"; shift
  ip netns exec "$teacher" "$driver" announce "$@" > "$out" 2>&1 &
  announcers="$announcers $!"
  tries=0
  until grep -q '^ready' "$out" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then echo "announcer did not start: $(cat "$out")"; exit 1; fi
    sleep 0.1
  done
}

# Two rooms on one address: the second room takes the next port.
start_announcer "$work/first" "Trieda 3.B" R2M0-22G0 30 4 7
start_announcer "$work/second" "Druhá" R2M0-22G1 30
check "rooms take ports 47800 and 47801" "ready 47800 ready 47801" "$(cat "$work/first") $(cat "$work/second")"

# One announcement period of listening hears both, with the teacher's address as sender.
heard="$(ip netns exec "$pupil" "$driver" discover 2)"
check "both rooms heard from the other namespace within one period" \
  '[{"ip":"10.77.0.1","port":47801,"name":"Druhá","teacherNick":null,"code":"R2M0-22G1"},{"ip":"10.77.0.1","port":47800,"name":"Trieda 3.B","teacherNick":{"adjective":4,"animal":7},"code":"R2M0-22G0"}]' \
  "$heard"

# A second discovery in the same namespace while one listens fails at the bind.
ip netns exec "$pupil" "$driver" discover 3 > "$work/listening" 2>&1 &
listening=$!
sleep 0.5
refused="$(ip netns exec "$pupil" "$driver" discover 1)"
refused_status=$?
wait "$listening"
case "$refused" in
  "Hľadanie učebne zlyhalo: "?*) prefixed=yes ;;
  *) prefixed="no: $refused" ;;
esac
check "a second discovery fails with the prefix and the system's text" "1 yes" "$refused_status $prefixed"
check "the first discovery still lists both rooms" 2 "$(grep -o '"ip"' "$work/listening" | wc -l)"

# A discovery in the teacher's own namespace hears its rooms too (the announcer never holds 47820).
check "discovery beside the announcer" 2 "$(ip netns exec "$teacher" "$driver" discover 2 | grep -o '"ip"' | wc -l)"

[ "$failures" -eq 0 ]
