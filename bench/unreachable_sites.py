#!/usr/bin/env python3
"""Loopback ports for company sites that cannot be reached, for bench/site_mix_bench.sh:

    unreachable_sites.py PORT_FILE

Writes the line "REFUSED DROPPING SILENT" to PORT_FILE (under a temporary name, then renamed,
so a reader sees all of it or nothing) and serves until it is ended:

- REFUSED: a bound socket that does not listen, so a connection attempt is refused at once,
  and no other program can take the port meanwhile;
- DROPPING: a listener with a backlog of 0 that never accepts, its accept queue filled by one
  connection of its own: Linux drops the connection attempts that come then, so a client's
  connect runs into its time limit;
- SILENT: a listener that accepts every connection, reads what comes and never answers.
"""

import os
import selectors
import socket
import sys


def bound():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    return sock


def main():
    if len(sys.argv) != 2:
        print("usage: unreachable_sites.py PORT_FILE", file=sys.stderr)
        return 2
    refused = bound()
    dropping = bound()
    dropping.listen(0)
    # Held for the life of the process: it keeps the accept queue full.
    filler = socket.create_connection(dropping.getsockname())  # noqa: F841
    silent = bound()
    silent.listen(64)
    silent.setblocking(False)

    ports = [s.getsockname()[1] for s in (refused, dropping, silent)]
    temporary = f"{sys.argv[1]}.tmp.{os.getpid()}"
    with open(temporary, "w") as out:
        out.write(" ".join(map(str, ports)) + "\n")
    os.rename(temporary, sys.argv[1])

    selector = selectors.DefaultSelector()
    selector.register(silent, selectors.EVENT_READ)
    while True:
        for key, _ in selector.select():
            if key.fileobj is silent:
                connection, _ = silent.accept()
                connection.setblocking(False)
                selector.register(connection, selectors.EVENT_READ)
                continue
            try:
                data = key.fileobj.recv(65536)
            except OSError:
                data = b""
            if not data:  # the client gave up
                selector.unregister(key.fileobj)
                key.fileobj.close()


if __name__ == "__main__":
    sys.exit(main())
