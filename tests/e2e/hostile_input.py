# SPDX-License-Identifier: MIT
"""Feeds the program input no person would type and checks that it still ends
by its own rules: exit status 0, nothing on standard error, and for endless
input, an end as soon as the rules say so.

Usage: hostile_input.py PROGRAM CASE, or hostile_input.py --list for the cases"""

import fcntl
import os
import pty
import random
import resource
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

BANNER_LINES = 8
PROMPT = b"\nEnter something, or 'Enter' to exit: "
PATIENCE = 60  # seconds before a run counts as hung
# Seconds within which "at once" must happen, with room for a loaded machine:
# the faults these cases catch took 0.8 s and more; the program takes about 1 ms.
AT_ONCE = 0.3
SKIP = 77  # CTest's skip code: the builder lacks what the case needs


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def open_terminal():
    """A pseudo-terminal's two ends, or a skip where the builder has none."""
    try:
        return pty.openpty()
    except OSError as error:
        skip(f"no pseudo-terminal: {error}")


def loopback_pair(listening=False):
    """Two connected TCP sockets on loopback, the user's end and the program's
    (or with `listening`, the server alone), or a skip where loopback is down."""
    try:
        server = socket.create_server(("127.0.0.1", 0))
        user = socket.create_connection(server.getsockname())
    except OSError as error:
        skip(f"no loopback network: {error}")
    if listening:
        user.close()
        return server
    with server:
        own, _ = server.accept()
    return user, own


def run(program, source, stdout=subprocess.PIPE, shell_redirect=""):
    """Runs the program; `source` is bytes, or a generator of blocks written
    until the program stops reading. Returns its standard output."""
    command = [program] if not shell_redirect else ["sh", "-c", f'exec "$0" {shell_redirect}', program]
    stdin = subprocess.PIPE if source is not None else None
    process = subprocess.Popen(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
    if source is not None:
        threading.Thread(target=feed, args=(process.stdin, source), daemon=True).start()
    try:
        out, err = process.communicate(timeout=PATIENCE) if stdin is None else wait(process)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit(f"the program did not end within {PATIENCE} s")
    check_exit(process.returncode, err, "the program")
    return out or b""


def check_exit(status, err, what):
    """The program's own rules: exit status 0 and nothing on standard error."""
    if status != 0:
        sys.exit(f"{what}: exit status {status}, expected 0")
    if err:
        sys.exit(f"{what}: unexpected standard error: {err!r}")


def feed(pipe, source):
    blocks = [source] if isinstance(source, bytes) else source
    try:
        for block in blocks:
            pipe.write(block)
        pipe.close()
    except (BrokenPipeError, OSError):
        pass  # the program stopped reading, as it may


def wait(process):
    out = process.stdout.read() if process.stdout else b""
    err = process.stderr.read()
    process.wait(timeout=PATIENCE)
    return out, err


def endless(block):
    while True:
        yield block


def listing_tail(out):
    """What the program wrote after its banner."""
    return out.split(b"\n", BANNER_LINES)[BANNER_LINES]


def expect(actual, expected, what):
    if actual != expected:
        sys.exit(f"{what}: got {actual!r}, expected {expected!r}")


def strings_listing(*strings):
    return b"".join(b"string [%d]: %s\n" % (i, s) for i, s in enumerate(strings))


def number_listing(*numbers):
    head = b"Last vector value (typically your answer) is: %d\n" % numbers[-1]
    return head + b"".join(b"numbers[%d]: %d\n" % (i, n) for i, n in enumerate(numbers))


def endless_nul(program):
    expect(listing_tail(run(program, endless(b"\0" * 65536))), PROMPT, "endless NUL bytes")


def endless_line(program):
    out = run(program, endless(b"a" * 65536))
    expect(listing_tail(out), PROMPT + strings_listing(b"a" * 98) + PROMPT, "endless line")


def endless_random(program):
    generator = random.Random(20261221)
    blocks = (bytes(generator.getrandbits(8) for _ in range(4096)) for _ in iter(int, 1))
    out = run(program, blocks)
    if not out.endswith(PROMPT):
        sys.exit(f"endless random bytes: output does not end with the prompt: {out[-200:]!r}")


def huge_line(program):
    out = run(program, b"5\n" + b"x" * (8 << 20) + b"\n7\n")
    expected = PROMPT + number_listing(5) + PROMPT + number_listing(5) + strings_listing(b"x" * 98) + PROMPT
    expect(listing_tail(out), expected, "8 MiB line")


def first_byte_listing(byte):
    """What the line byte + '9' lists after the line '5'; None if it ends the program."""
    b = bytes([byte])
    if b in (b"\0", b"\n", b"\x1a"):
        return None  # ends the program: nothing after the prompt
    if b == b"\r":
        return number_listing(5, 9)
    if b == b"-":
        return b"Not enough numbers to subtract\n" + number_listing(5)
    if b == b"+":
        return b"Not enough numbers to add\n" + number_listing(5)
    if b in b"Uu":
        return b""
    if b in b"Rr":
        return number_listing(5)
    if b.isdigit():
        return number_listing(5, int(b + b"9"))
    return number_listing(5) + strings_listing(b + b"9")


def later_byte_listing(byte):
    """What the line 'a' + byte + '9' does after the line '5'."""
    b = bytes([byte])
    five = number_listing(5)
    if b == b"\0":
        return five + strings_listing(b"a")
    if b == b"\n":
        return five + strings_listing(b"a") + PROMPT + number_listing(5, 9) + strings_listing(b"a")
    if b == b"\x1a":
        return five + strings_listing(b"a")
    if b == b"\r":
        return five + strings_listing(b"a9")
    return five + strings_listing(b"a" + b + b"9")


def every_byte(program):
    for byte in range(256):
        for where, line, listing in (
            ("first", bytes([byte]) + b"9\n", first_byte_listing(byte)),
            ("later", b"a" + bytes([byte]) + b"9\n", later_byte_listing(byte)),
        ):
            out = run(program, b"5\n" + line + b"\n")
            expected = PROMPT + number_listing(5) + PROMPT + (listing + PROMPT if listing is not None else b"")
            expect(listing_tail(out), expected, f"byte {byte:#04x} in {where} position")


def stdin_closed(program):
    expect(listing_tail(run(program, None, shell_redirect="<&-")), PROMPT, "standard input closed")


def stdout_closed(program):
    run(program, b"5\nabc\n+\n", shell_redirect=">&-")


def stdout_full(program):
    with open("/dev/full", "wb") as full:
        run(program, b"5\nabc\n+\n" * 100, stdout=full)


def stdout_reader_gone(program):
    reading, writing = os.pipe()
    os.close(reading)
    with os.fdopen(writing, "wb") as pipe:
        run(program, b"5\nabc\n+\n" * 100, stdout=pipe)


# Descriptors that another process set non-blocking: the program must wait on
# them, losing no output and handling every line, exactly as when blocking.

def growing_session(count):
    """Numbers and strings in turn: the listings grow to many times a pipe's buffer."""
    return b"".join(b"%d\nline %d\n" % (i * 7919, i) for i in range(count)) + b"U\nR\n+\n"


def drain_slowly(fd, sink):
    """Reads `fd` in small pieces with pauses until it ends, into `sink`."""
    while True:
        try:
            chunk = os.read(fd, 1024)
        except BlockingIOError:
            chunk = None
        except OSError:  # a terminal whose other side closed
            chunk = b""
        if chunk == b"":
            return
        if chunk:
            sink.append(chunk)
        time.sleep(0.001)


def feed_line_by_line(fd, session, pause):
    try:
        for line in session.splitlines(keepends=True):
            os.write(fd, line)
            time.sleep(pause)
    except BrokenPipeError:
        pass  # the program ended early; its output tells how


def finish(process, what):
    try:
        process.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit(f"{what}: the program did not end within {PATIENCE} s")
    check_exit(process.returncode, process.stderr.read(), what)


def stdout_nonblocking(program):
    session = growing_session(150)
    expected = run(program, session)
    reading, writing = os.pipe()
    os.set_blocking(writing, False)
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=writing, stderr=subprocess.PIPE)
    os.close(writing)
    threading.Thread(target=feed, args=(process.stdin, session), daemon=True).start()
    pieces = []
    drain_slowly(reading, pieces)
    os.close(reading)
    finish(process, "non-blocking standard output")
    if len(expected) < 1 << 18:
        sys.exit(f"the session writes only {len(expected)} bytes, too few to fill a pipe")
    expect(b"".join(pieces), expected, "non-blocking standard output drained slowly")


def stdin_nonblocking(program):
    session = b"5\n7\napple\n+\nU\nu\npear tree\nR\n-\n42\n"
    expected = run(program, session)
    reading, writing = os.pipe()
    os.set_blocking(reading, False)
    process = subprocess.Popen([program], stdin=reading, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(reading)
    feed_line_by_line(writing, session, 0.05)
    os.close(writing)
    out = process.stdout.read()
    finish(process, "non-blocking standard input")
    expect(out, expected, "non-blocking standard input fed a line at a time")


def terminal_nonblocking(program):
    session = growing_session(60)
    expected = run(program, session)
    master, slave = open_terminal()
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~termios.ECHO  # what is typed is not shown again
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    os.set_blocking(slave, False)
    process = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=subprocess.PIPE)
    os.close(slave)
    pieces = []
    reader = threading.Thread(target=drain_slowly, args=(master, pieces), daemon=True)
    reader.start()
    feed_line_by_line(master, session, 0.002)
    os.write(master, b"\n")
    finish(process, "non-blocking terminal")
    reader.join(PATIENCE)
    os.close(master)
    shown = b"".join(pieces).replace(b"\r\n", b"\n")
    expect(shown, expected.replace(b"\r\n", b"\n"), "non-blocking terminal for input and output")


# Waits that always end: a descriptor in error costs no CPU, a peer that
# stops reading and a reader that goes away end the program, and a file-size
# limit is a write error like any other.

def cpu_seconds(pid):
    """User and system time of a running process, from /proc."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def read_until(sock, marker, what):
    """Reads from a blocking socket until `marker` has arrived."""
    got = b""
    deadline = time.monotonic() + PATIENCE
    while marker not in got:
        chunk = sock.recv(65536)
        if not chunk or time.monotonic() > deadline:
            sys.exit(f"{what}: no {marker!r} in {got!r}")
        got += chunk
    return got


def stamp_sends(sock):
    """Makes every send through `sock` leave a timestamp in its error queue."""
    timestamping = 1 << 1 | 1 << 4 | 1 << 11  # TX software, software reports, timestamp only
    sock.setsockopt(socket.SOL_SOCKET, getattr(socket, "SO_TIMESTAMPING", 37), timestamping)


def on_socket_with_error_queue(program):
    """Starts the program on a non-blocking TCP socket whose every write leaves
    a send timestamp in its error queue, which nobody reads: poll reports an
    error at once while the calls would block. Returns the user's end and the
    program."""
    user, own = loopback_pair()
    stamp_sends(own)
    own.setblocking(False)
    process = subprocess.Popen([program], stdin=own, stdout=own, stderr=subprocess.PIPE)
    own.close()
    return user, process


def socket_error_queue(program):
    user, process = on_socket_with_error_queue(program)
    banner = read_until(user, PROMPT, "a socket with a full error queue")
    before = cpu_seconds(process.pid)
    time.sleep(2)
    spent = cpu_seconds(process.pid) - before
    user.sendall(b"5\n\n")
    out = banner + read_until(user, number_listing(5) + PROMPT, "a socket with a full error queue")
    finish(process, "a socket with a full error queue")
    user.close()
    if spent > 0.2:
        sys.exit(f"waiting 2 s for input on a socket in error cost {spent:.2f} s of CPU")
    expect(listing_tail(out), PROMPT + number_listing(5) + PROMPT, "a socket with a full error queue")


def ends_within(process, seconds, what):
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit(f"{what}: the program still ran {seconds} s later")
    check_exit(process.returncode, process.stderr.read(), what)


def peer_stops_reading(program):
    # Output fills a Unix socket whose peer never reads and then shuts its
    # reading side while keeping the socket open: poll never reports it, a
    # write would fail at once.
    own, peer = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    own.setblocking(False)
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=own, stderr=subprocess.PIPE)
    own.close()
    threading.Thread(target=feed, args=(process.stdin, growing_session(400)), daemon=True).start()
    time.sleep(1)  # the program now waits for room
    if process.poll() is not None:
        sys.exit("the session ended before it filled the socket")
    peer.shutdown(socket.SHUT_RD)
    ends_within(process, 2, "a peer that stopped reading")
    peer.close()


def reader_closes_early(program):
    # yes u | undo-demo | head -c 100
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    threading.Thread(target=feed, args=(process.stdin, endless(b"u\n" * 32768)), daemon=True).start()
    head = process.stdout.read(100)
    process.stdout.close()
    ends_within(process, 2, "a reader that closed after 100 bytes")
    if len(head) != 100:
        sys.exit(f"the reader got {len(head)} bytes before closing, expected 100")


def file_size_limit(program):
    session = growing_session(100)
    expected = run(program, session)
    limit = 10 * 1024
    with tempfile.TemporaryFile() as output:
        process = subprocess.Popen(
            [program], stdin=subprocess.PIPE, stdout=output, stderr=subprocess.PIPE,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        _, err = process.communicate(session, timeout=PATIENCE)
        check_exit(process.returncode, err, "a file-size limit")
        output.seek(0)
        written = output.read()
    if len(expected) <= limit:
        sys.exit(f"the session writes only {len(expected)} bytes, not more than the limit")
    expect(written, expected[:limit], "output under a file-size limit")


# The end comes at once: once the output has lost its reader or failed, no
# buffered line is worked through, a hang-up is acted on as it happens, and
# what was written stays a prefix of the whole output.

def ended_since(process, start, seconds, what):
    """Waits for the program's end, at most `seconds` after `start`."""
    ends_within(process, PATIENCE, what)
    late = time.monotonic() - start
    if late > seconds:
        sys.exit(f"{what}: the program ended {late * 1000:.0f} ms later, expected within {seconds * 1000:.0f} ms")


def reader_leaves_with_lines_buffered(program):
    # 16,000 lines in one block, each listing a longer stack: the program has
    # them all in hand when the reader leaves after 100 bytes.
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    threading.Thread(target=feed, args=(process.stdin, b"5\n" * 16000), daemon=True).start()
    head = process.stdout.read(100)
    process.stdout.close()
    ended_since(process, time.monotonic(), AT_ONCE, "a reader that left with 16,000 lines read")
    expect(len(head), 100, "bytes before the reader left")


def nonblocking_writer_closes_after_idle(program):
    reading, writing = os.pipe()
    os.set_blocking(reading, False)
    process = subprocess.Popen([program], stdin=reading, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(reading)
    os.write(writing, b"5\n")
    time.sleep(1.5)  # the waits have grown long
    os.close(writing)
    ended_since(process, time.monotonic(), AT_ONCE, "the end of a non-blocking input after 1.5 s idle")
    expect(listing_tail(process.stdout.read()), PROMPT + number_listing(5) + PROMPT, "the whole session")


def reader_leaves_while_output_waits(program):
    reading, writing = os.pipe()
    os.set_blocking(writing, False)
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=writing, stderr=subprocess.PIPE)
    os.close(writing)
    threading.Thread(target=feed, args=(process.stdin, growing_session(400)), daemon=True).start()
    time.sleep(1.5)  # the pipe is full and the program waits for room
    if process.poll() is not None:
        sys.exit("the session ended before it filled the pipe")
    os.close(reading)
    ended_since(process, time.monotonic(), AT_ONCE, "a reader that left while the output waited for room")


def hung_up_terminal(program):
    master, slave = open_terminal()
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=slave, stderr=subprocess.PIPE)
    os.close(slave)
    threading.Thread(target=feed, args=(process.stdin, endless(b"5\nabc\n" * 4096)), daemon=True).start()
    time.sleep(0.2)
    drained = []
    threading.Thread(target=drain_slowly, args=(master, drained), daemon=True).start()
    time.sleep(0.2)
    os.close(master)  # the terminal hangs up: every write now fails with EIO
    ended_since(process, time.monotonic(), 1, "endless input into a terminal that hung up")


def shared_output_pipe(program):
    # Another process writes to the same pipe of one page, through its own
    # blocking descriptor, and keeps it full; the reader drains a page every
    # 10 ms, and the two writers race for it. Every reply still comes, each
    # within 5 s and all 40 within 15 s (about 25 ms a reply; a program that
    # waits for the other writer to stop soon stops replying). The other
    # writer runs at the lowest priority: woken in the kernel, a blocked
    # writer otherwise takes almost every page a loaded machine frees.
    reading, writing = os.pipe()
    fcntl.fcntl(writing, getattr(fcntl, "F_SETPIPE_SZ", 1031), 4096)
    os.set_blocking(writing, False)
    process = subprocess.Popen(
        [program], stdin=subprocess.PIPE, stdout=writing, stderr=subprocess.PIPE, bufsize=0)
    other = subprocess.Popen(
        [sys.executable, "-c", "import os\nos.nice(19)\nfd = os.open('/proc/self/fd/1', os.O_WRONLY)\nwhile True:\n    os.write(fd, b'.' * 4096)"],
        stdout=writing)
    os.close(writing)
    got = bytearray()
    stop = threading.Event()

    def drain():
        while not stop.is_set():
            got.extend(os.read(reading, 4096))
            time.sleep(0.01)
    threading.Thread(target=drain, daemon=True).start()
    try:
        read_until_pattern(got, PROMPT, "the banner on a shared pipe")
        started = time.monotonic()
        for i in range(40):
            before = got.count(PROMPT)
            process.stdin.write(b"u\n" if i % 2 else b"x\n")  # replies of one or two pieces
            process.stdin.flush()
            read_until_pattern(got, PROMPT, f"reply {i} on a shared pipe", count=before + 1)
        if time.monotonic() - started > 15:
            sys.exit(f"40 replies on a shared pipe took {time.monotonic() - started:.2f} s")
        process.stdin.close()
    finally:
        other.kill()
        other.wait()
    finish(process, "a pipe shared with another writer")
    stop.set()


def read_until_pattern(got, marker, what, count=1):
    deadline = time.monotonic() + 5
    while got.count(marker) < count:
        if time.monotonic() > deadline:
            sys.exit(f"{what}: no {marker!r} within 5 s")
        time.sleep(0.001)


def socket_error_queue_answers(program):
    # Every reply comes at once, however long the socket was idle.
    user, process = on_socket_with_error_queue(program)
    read_until(user, PROMPT, "a socket with a full error queue")
    slowest = 0
    for i in range(5):
        time.sleep(1.2)  # idle long enough for the waits to have grown
        sent = time.monotonic()
        user.sendall(b"%d\n" % i)
        read_until(user, PROMPT, "a reply on a socket with a full error queue")
        slowest = max(slowest, time.monotonic() - sent)
    user.sendall(b"\n")
    finish(process, "a socket with a full error queue")
    user.close()
    if slowest > AT_ONCE:
        sys.exit(f"a reply on a socket with a full error queue took {slowest * 1000:.0f} ms")


def disk_fills_and_frees(program):
    # Writes fail with ENOSPC for a while and then succeed again: what was
    # written is still a prefix of the whole output.
    session = growing_session(100)
    expected = run(program, session)
    # The loader splits LD_PRELOAD at spaces: the helper goes where the path has none.
    helper_folder = tempfile.mkdtemp()
    helper = os.path.join(helper_folder, "failing-writes.so")
    shutil.copyfile(os.environ["UNDO_DEMO_FAILING_WRITES"], helper)
    environment = dict(os.environ, LD_PRELOAD=helper,
                       UNDO_DEMO_FAIL_FROM="20", UNDO_DEMO_FAIL_COUNT="5",
                       ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    with tempfile.TemporaryFile() as output:
        process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=output, stderr=subprocess.PIPE,
                                   env=environment)
        _, err = process.communicate(session, timeout=PATIENCE)
        check_exit(process.returncode, err, "a disk that fills and frees")
        output.seek(0)
        written = output.read()
    shutil.rmtree(helper_folder)
    if not written or not expected.startswith(written) or len(written) == len(expected):
        sys.exit(f"{len(written)} bytes written of {len(expected)}: not a proper prefix of the output")


# Ends noticed while the program waits for input that is not coming: the
# output reports that it can no longer be written, and the program ends
# without waiting for another line.

def idle_input():
    """A pipe for standard input that stays open and empty: its writing end."""
    reading, writing = os.pipe()
    return reading, writing


def leaves_while_input_waits(program, output, peer, what):
    """Runs the program with `output` as its standard output and an input that
    sends one line and then stays open; once the banner and the listing are
    out, closes `peer`, the output's other end: the program must end at once."""
    reading, writing = idle_input()
    process = subprocess.Popen([program], stdin=reading, stdout=output, stderr=subprocess.PIPE)
    os.close(reading)
    os.close(output)
    os.write(writing, b"5\n")
    got = b""
    while got.count(PROMPT) < 2:
        chunk = os.read(peer, 65536)
        if not chunk:
            sys.exit(f"{what}: the output ended after {got!r}")
        got += chunk
    time.sleep(0.2)  # the program now waits for its next line
    os.close(peer)
    ended_since(process, time.monotonic(), AT_ONCE, what)
    os.close(writing)
    expect(listing_tail(got.replace(b"\r\n", b"\n")), PROMPT + number_listing(5) + PROMPT, what)


def reader_leaves_while_input_waits(program):
    # { echo 5; sleep 60; } | undo-demo | head -c 300
    reading, writing = os.pipe()
    leaves_while_input_waits(program, writing, reading, "a reader that left while the input waited")


def terminal_hangs_up_while_input_waits(program):
    master, slave = open_terminal()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST  # line feeds shown as written
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    leaves_while_input_waits(program, slave, master, "a terminal that hung up while the input waited")


def socket_peer_leaves_while_input_waits(program):
    own, peer = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    leaves_while_input_waits(program, own.detach(), peer.detach(), "a socket peer that left while the input waited")


# A terminal in non-canonical mode with MIN = 0: a read that finds nothing
# typed yet returns no bytes, which is no data, not the end of the input.

def terminal_with_min_zero(program, tenths):
    """A terminal for both ends, without echo, non-canonical with MIN = 0 and
    TIME = `tenths`: its user's end and the program."""
    master, slave = open_terminal()
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~(termios.ICANON | termios.ECHO)
    attributes[6][termios.VMIN] = 0
    attributes[6][termios.VTIME] = tenths
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    process = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=subprocess.PIPE)
    os.close(slave)
    return master, process


def read_terminal_until(master, got, marker, count, what):
    deadline = time.monotonic() + 5
    while got.count(marker) < count:
        ready, _, _ = select.select([master], [], [], max(0, deadline - time.monotonic()))
        if not ready:
            sys.exit(f"{what}: no {marker!r} within 5 s in {bytes(got)!r}")
        got.extend(os.read(master, 65536))


def terminal_min_zero(program):
    for tenths in (0, 10):
        what = f"a terminal with MIN 0 and TIME {tenths}"
        master, process = terminal_with_min_zero(program, tenths)
        got = bytearray()
        read_terminal_until(master, got, PROMPT.replace(b"\n", b"\r\n"), 1, what)
        time.sleep(1.5)  # nothing typed yet, for longer than TIME
        if process.poll() is not None:
            sys.exit(f"{what}: the program ended before anything was typed")
        os.write(master, b"5\n")
        read_terminal_until(master, got, PROMPT.replace(b"\n", b"\r\n"), 2, what)
        os.write(master, b"\n")
        finish(process, what)
        os.close(master)
        expect(listing_tail(bytes(got).replace(b"\r\n", b"\n")), PROMPT + number_listing(5) + PROMPT, what)


def terminal_min_zero_hangs_up(program):
    master, process = terminal_with_min_zero(program, 0)
    got = bytearray()
    read_terminal_until(master, got, PROMPT.replace(b"\n", b"\r\n"), 1, "a terminal with MIN 0")
    time.sleep(0.5)
    if process.poll() is not None:
        sys.exit("a terminal with MIN 0: the program ended before anything was typed")
    os.close(master)  # a hang-up still ends the input
    ended_since(process, time.monotonic(), AT_ONCE, "a terminal with MIN 0 that hung up")


# Inputs that `poll` never reports on, or not as a read would: the watch of
# the output must never keep the program from ending as a plain read says.

def ends_at_once_on(program, stdin, what):
    """Runs the program with `stdin` as standard input and a pipe as standard
    output, which is watched: a read ends the input at once, so must the program."""
    process = subprocess.Popen([program], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    started = time.monotonic()
    ended_since(process, started, AT_ONCE, what)
    expect(listing_tail(process.stdout.read()), PROMPT, what)


def input_write_end_of_pipe(program):
    # undo-demo <&1 | cat
    reading, writing = os.pipe()
    ends_at_once_on(program, writing, "the write end of a pipe as input")
    os.close(reading)
    os.close(writing)


def fifo_in_temporary_folder():
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "fifo")
    os.mkfifo(path)
    return folder, path


def input_fifo_write_only(program):
    folder, path = fifo_in_temporary_folder()
    reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    writer = os.open(path, os.O_WRONLY)
    ends_at_once_on(program, writer, "a FIFO opened write-only as input")
    os.close(writer)
    os.close(reader)
    shutil.rmtree(folder)


def input_fifo_without_writer(program):
    folder, path = fifo_in_temporary_folder()
    reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)  # no writer has ever opened it
    ends_at_once_on(program, reader, "a non-blocking FIFO with no writer yet as input")
    os.close(reader)
    shutil.rmtree(folder)


def input_listening_socket(program):
    with loopback_pair(listening=True) as server:
        ends_at_once_on(program, server, "a listening TCP socket as input")


def input_epoll(program):
    with select.epoll() as empty:
        ends_at_once_on(program, empty.fileno(), "an empty epoll descriptor as input")


def input_pidfd(program):
    sleeper = subprocess.Popen(["sleep", "60"])
    descriptor = os.pidfd_open(sleeper.pid)
    try:
        ends_at_once_on(program, descriptor, "a pidfd of a live process as input")
    finally:
        os.close(descriptor)
        sleeper.kill()
        sleeper.wait()


# A job started in the background of its terminal, with SIGTTIN ignored: its
# first read of the terminal fails with EIO.
BACKGROUND_JOB = """import fcntl, os, signal, sys, termios
fcntl.ioctl(0, termios.TIOCSCTTY, 0)
signal.signal(signal.SIGTTIN, signal.SIG_IGN)
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    os.execv(sys.argv[1], sys.argv[1:])
sys.exit(os.waitstatus_to_exitcode(os.waitpid(child, 0)[1]))
"""


def background_terminal(program):
    master, slave = open_terminal()
    process = subprocess.Popen([sys.executable, "-c", BACKGROUND_JOB, program], stdin=slave,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    os.close(slave)
    what = "a background job reading its terminal with SIGTTIN ignored"
    ended_since(process, time.monotonic(), 2, what)
    os.close(master)
    expect(listing_tail(process.stdout.read()), PROMPT, what)


def descriptor_limit_below_two(program):
    # prlimit --nofile=1: while the program waits: poll on two descriptors
    # fails, and the program must still answer and end.
    if os.environ.get("UNDO_DEMO_SANITIZED"):
        skip("the sanitizers' runtime opens descriptors of its own to check each call")
    reading, writing = os.pipe()
    process = subprocess.Popen([program], stdin=reading, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(reading)
    out = process.stdout
    got = b""
    while got.count(PROMPT) < 1:
        got += os.read(out.fileno(), 65536)
    time.sleep(0.2)  # the program now waits for its first line
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.prlimit(process.pid, resource.RLIMIT_NOFILE, (1, hard))
    what = "a descriptor limit of 1 while the input waits"
    os.write(writing, b"5\n")
    deadline = time.monotonic() + 5
    while got.count(PROMPT) < 2:
        ready, _, _ = select.select([out], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(out.fileno(), 65536) if ready else b""
        if not chunk:
            process.kill()
            sys.exit(f"{what}: no answer to a line within 5 s: {got!r}, standard error {process.stderr.read()!r}")
        got += chunk
    os.write(writing, b"\n")
    ended_since(process, time.monotonic(), AT_ONCE, what)
    os.close(writing)
    expect(listing_tail(got + out.read()), PROMPT + number_listing(5) + PROMPT, what)


def terminal_mode_switched_while_empty(program):
    # Another process switches the input terminal from MIN 0 to canonical
    # while nothing has been typed, during a read that waits up to TIME and
    # then finds nothing: nothing typed is still no end.
    what = "a terminal switched from MIN 0 to canonical"
    generator = random.Random(20270103)
    for trial in range(5):
        master, slave = open_terminal()
        attributes = termios.tcgetattr(slave)
        attributes[3] &= ~(termios.ICANON | termios.ECHO)
        attributes[6][termios.VMIN] = 0
        attributes[6][termios.VTIME] = 3  # tenths of a second
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        with tempfile.TemporaryFile() as output:
            process = subprocess.Popen([program], stdin=slave, stdout=output, stderr=subprocess.PIPE)
            time.sleep(0.1 + generator.random() * 0.3)
            attributes[3] |= termios.ICANON
            termios.tcsetattr(slave, termios.TCSANOW, attributes)
            time.sleep(0.5)  # the read under way has ended
            if process.poll() is not None:
                sys.exit(f"{what}: the program ended with nothing typed, in trial {trial}")
            os.write(master, b"5\n\n")
            finish(process, what)
            output.seek(0)
            expect(listing_tail(output.read()), PROMPT + number_listing(5) + PROMPT, what)
        os.close(slave)
        os.close(master)


def blocking_socket_error_queue(program):
    # A blocking socket as input whose error queue another holder fills: the
    # wake says neither data nor an end, and a reader that leaves the output
    # must still end the program at once.
    user, own = loopback_pair()
    stamp_sends(own)
    reading, writing = os.pipe()
    process = subprocess.Popen([program], stdin=own, stdout=writing, stderr=subprocess.PIPE)
    os.close(writing)
    got = b""
    while got.count(PROMPT) < 1:
        got += os.read(reading, 65536)
    time.sleep(0.2)  # the program now waits for its first line
    own.sendall(b"x")  # from this holder: a timestamp lands in the error queue
    time.sleep(0.2)
    os.close(reading)
    what = "a reader that left while a blocking socket's error queue filled"
    ended_since(process, time.monotonic(), AT_ONCE, what)
    own.close()
    user.close()


def tcp_peer_resets_while_input_waits(program):
    user, own = loopback_pair()
    user.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))  # closing resets
    leaves_while_input_waits(program, own.detach(), user.detach(), "a TCP peer that reset while the input waited")


CASES = {f.__name__.replace("_", "-"): f for f in (
    endless_nul, endless_line, endless_random, huge_line, every_byte,
    stdin_closed, stdout_closed, stdout_full, stdout_reader_gone,
    stdout_nonblocking, stdin_nonblocking, terminal_nonblocking,
    socket_error_queue, peer_stops_reading, reader_closes_early, file_size_limit,
    reader_leaves_with_lines_buffered, nonblocking_writer_closes_after_idle, reader_leaves_while_output_waits,
    hung_up_terminal, shared_output_pipe, socket_error_queue_answers, disk_fills_and_frees,
    reader_leaves_while_input_waits, terminal_hangs_up_while_input_waits, socket_peer_leaves_while_input_waits,
    terminal_min_zero, terminal_min_zero_hangs_up, tcp_peer_resets_while_input_waits,
    input_write_end_of_pipe, input_fifo_write_only, input_fifo_without_writer, input_listening_socket,
    input_epoll, input_pidfd, background_terminal, descriptor_limit_below_two,
    terminal_mode_switched_while_empty, blocking_socket_error_queue)}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))  # a CMake list: the build adds a test for each
        sys.exit(0)
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit(f"usage: {sys.argv[0]} PROGRAM {{{'|'.join(CASES)}}} | --list")
    CASES[sys.argv[2]](sys.argv[1])
    print(f"{sys.argv[2]}: as expected")
