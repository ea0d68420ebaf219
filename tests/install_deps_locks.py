#!/usr/bin/python3
"""scripts/install-deps while another apt or dpkg holds the package locks, as the system's own
updater does on a fresh machine: its apt steps wait for the locks, up to a bound, and succeed once
they are let go. Offline and installing nothing: apt reads no sources and downloads nothing, and
the package asked for is one already installed and marked as installed by hand."""

import fcntl
import os
import subprocess
import sys
import tempfile
import threading
import time

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "install-deps")
DPKG_LOCKS = ["/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock"]
LISTS_LOCK = "/var/lib/apt/lists/lock"
WAITING = "install-deps: another apt or dpkg is running"
SKIP = 77


def hold(paths):
    """Write locks as dpkg and apt take them (fcntl, whole file); waits a while for a real apt."""
    fds = []
    deadline = time.monotonic() + 120
    for path in paths:
        fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o640)
        while True:
            try:
                fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except OSError:
                if time.monotonic() > deadline:
                    sys.exit(f"FAIL: {path} stays locked by another program")
                time.sleep(1)
        fds.append(fd)
    return fds


def release(fds):
    for fd in fds:
        os.close(fd)


def hand_installed_package():
    manual = subprocess.run(["apt-mark", "showmanual"], capture_output=True, text=True).stdout.split()
    for name in manual:
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", name], capture_output=True, text=True)
        if status.stdout == "install ok installed":
            return name
    return None


def offline_apt_config(folder):
    """No sources: `apt-get update` fetches nothing and the lists stay as they are; the package asked
    for has no other version to download. (APT::Get::Download false would also keep `apt-get update`
    from taking its lock.)"""
    parts = os.path.join(folder, "sources.list.d")
    os.mkdir(parts)
    sources = os.path.join(folder, "sources.list")
    open(sources, "w").close()
    config = os.path.join(folder, "apt.conf")
    with open(config, "w") as f:
        f.write(f'Dir::Etc::SourceList "{sources}";\nDir::Etc::SourceParts "{parts}";\n'
                'APT::Get::List-Cleanup "false";\nDir::Cache::pkgcache "";\nDir::Cache::srcpkgcache "";\n')
    return config


def run_case(name, locks, bound, expect_success, package, config):
    """Runs the script while `locks` are held: let go two seconds after it says it waits, or never
    when it is to give up."""
    env = dict(os.environ, APT_CONFIG=config, INSTALL_DEPS_PACKAGES=package)
    if bound is not None:
        env["INSTALL_DEPS_LOCK_WAIT"] = str(bound)
    fds = hold(locks)
    started = time.monotonic()
    script = subprocess.Popen([SCRIPT], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = [], []
    readers = [threading.Thread(target=lines.extend, args=(stream,), daemon=True)
               for lines, stream in ((out, script.stdout), (err, script.stderr))]
    for reader in readers:
        reader.start()
    waiting_since = None
    while script.poll() is None and time.monotonic() - started < 120:
        if waiting_since is None and any(WAITING in line for line in out):
            waiting_since = time.monotonic()
        if expect_success and waiting_since is not None and time.monotonic() - waiting_since > 2:
            break
        time.sleep(0.05)
    ended_held = script.poll() is not None
    release(fds)
    script.wait(timeout=300)
    for reader in readers:
        reader.join()
    elapsed = time.monotonic() - started
    out, err = "".join(out), "".join(err)
    said = out.count(WAITING)
    print(f"{name}: status {script.returncode} after {elapsed:.1f} s\n{out}{err}")
    failures = []
    if f"Installing: {package}" not in out:
        failures.append("never reached its apt steps")
    if said != 1:
        failures.append(f"said it was waiting {said} times, not once")
    if expect_success:
        if ended_held:
            failures.append(f"ended while the locks were held (status {script.returncode})")
        elif script.returncode != 0:
            failures.append(f"failed once the locks were let go (status {script.returncode})")
    else:
        if script.returncode == 0:
            failures.append("succeeded while the locks were held")
        if not ended_held:
            failures.append(f"still waiting after two minutes with a bound of {bound} s")
        elif elapsed < bound:
            failures.append(f"gave up after {elapsed:.1f} s, before its bound of {bound} s")
        if "lock" not in err:
            failures.append("did not say which lock stopped it")
    return [f"{name}: {f}" for f in failures]


def main():
    if os.geteuid() != 0:
        print("SKIP: holding the package locks needs root")
        return SKIP
    package = hand_installed_package()
    if package is None:
        print("SKIP: no package marked as installed by hand to ask for")
        return SKIP
    cases = [
        # name, locks held, bound (s; None: the script's own), succeeds
        ("update and install wait for every lock", DPKG_LOCKS + [LISTS_LOCK], None, True),
        ("install waits for dpkg's locks", DPKG_LOCKS, None, True),
        ("update waits for the lists' lock", [LISTS_LOCK], None, True),
        ("the wait is bounded", DPKG_LOCKS + [LISTS_LOCK], 3, False),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        config = offline_apt_config(folder)
        for case in cases:
            failures += run_case(*case, package=package, config=config)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
