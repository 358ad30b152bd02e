#!/bin/sh
# Builds the test network inside the fresh namespace this script runs in (unshare --net), then
# runs the given command there. Two adapters each carry a default route; the one created first
# has the worse metric, so only the adapter order can make it win.
set -eu
if [ "$(ip -o link show | wc -l)" -ne 1 ]; then
  echo "network_fixture.sh: run me inside a fresh network namespace (unshare --net)" >&2
  exit 1
fi
ip link set lo up
ip link add a0 type veth peer name a1
ip link add b0 type veth peer name b1
for device in a0 a1 b0 b1; do ip link set "$device" up; done
ip addr add 10.20.0.2/24 dev a0
ip addr add 10.20.0.3/24 dev a0
ip addr add 192.168.30.2/24 dev b0
ip route add default via 10.20.0.1 dev a0 metric 200
ip route add default via 192.168.30.1 dev b0 metric 100
export LUMOR_NETWORK_FIXTURE=1
exec "$@"
