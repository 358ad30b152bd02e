#!/bin/sh
# Runs the given command inside the fresh network namespace this script is started in
# (unshare --net): loopback, and one veth pair carrying 10.77.1.1 and 10.77.1.2 with a default
# route, so broadcasts and the discovery port stay inside the namespace.
set -eu
if [ "$(ip -o link show | wc -l)" -ne 1 ]; then
  echo "netns_fixture.sh: run me inside a fresh network namespace (unshare --net)" >&2
  exit 1
fi
ip link set lo up
ip link add d0 type veth peer name d1
ip link set d0 up
ip link set d1 up
ip addr add 10.77.1.1/24 dev d0
ip addr add 10.77.1.2/24 dev d1
ip route add default via 10.77.1.254 dev d0
export LUMOR_DISCOVERY_NETNS=1
exec "$@"
