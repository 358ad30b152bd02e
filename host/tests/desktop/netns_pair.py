"""Two network namespaces of this test joined by a veth pair, so that several hosts can meet on a
private network whose broadcasts never leave it; and connections opened from inside either one."""
import ctypes
import os
import socket
import subprocess

CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)


def _ip(*args):
    subprocess.run(["ip", *args], check=True, timeout=10)


def _setns(fd):
    if _libc.setns(fd, CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns")


class NamespacesUnavailable(Exception):
    """This machine lets the test make no network namespaces."""


class NamespacePair:
    """Namespaces `a` and `b`, addresses A_IP and B_IP, each with a default route over the link."""

    A_IP = "10.77.3.1"
    B_IP = "10.77.3.2"

    def __init__(self, tag):
        self.a = f"lumor-{tag}-a-{os.getpid()}"
        self.b = f"lumor-{tag}-b-{os.getpid()}"

    def __enter__(self):
        try:
            _ip("netns", "add", self.a)
        except subprocess.CalledProcessError:
            raise NamespacesUnavailable() from None
        try:
            _ip("netns", "add", self.b)
            link_a, link_b = f"va{os.getpid()}", f"vb{os.getpid()}"
            _ip("link", "add", link_a, "netns", self.a, "type", "veth", "peer", "name", link_b, "netns", self.b)
            for ns, link, address, peer in ((self.a, link_a, self.A_IP, self.B_IP),
                                            (self.b, link_b, self.B_IP, self.A_IP)):
                _ip("-n", ns, "link", "set", "lo", "up")
                _ip("-n", ns, "link", "set", link, "up")
                _ip("-n", ns, "addr", "add", f"{address}/24", "dev", link)
                # The room picks its address from the default route.
                _ip("-n", ns, "route", "add", "default", "via", peer)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        for ns in (self.a, self.b):
            subprocess.run(["ip", "netns", "del", ns], stderr=subprocess.DEVNULL, timeout=10)
        return False

    @staticmethod
    def launcher(ns):
        return ["ip", "netns", "exec", ns]

    @staticmethod
    def connect(ns, address, timeout):
        """A TCP connection made inside the namespace; the calling thread's own namespace is kept."""
        with open(f"/run/netns/{ns}") as target, open("/proc/thread-self/ns/net") as home:
            _setns(target.fileno())
            try:
                return socket.create_connection(address, timeout)
            finally:
                _setns(home.fileno())
