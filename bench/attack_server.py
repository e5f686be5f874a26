#!/usr/bin/env python3
"""ServerOrvalis under attack and under load, on demand (not a test): starts a server binary on a
temporary SQLite database (or a PostgreSQL URL) and runs bounded scenarios, printing one line of
figures each. Standard library only.

  bench/attack_server.py --bin build/bin/ServerOrvalis [--pg URL] [scenario ...]

Scenarios: emfile, bodies, flood, bigwrite, fuzz, kill9, saves, soak (default: all but soak).
kill9 reads the SQLite file back (no --pg).
"""
import argparse, base64, http.client, json, os, random, resource, signal, socket, statistics
import subprocess, sys, tempfile, threading, time

ADMIN = ("ADMIN", "ADMIN")


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


class Server:
    def __init__(self, binary, pg=None, settings=(), nofile=None, keep_dir=None):
        self.dir = keep_dir or tempfile.mkdtemp(prefix="orv-attack-")
        self.port = free_port()
        self.db = pg or os.path.join(self.dir, "Orvalis2.FDB")
        ini = "[INDICE]\nPorta=%d\nLocalDB=%s\n\n[SERVIDOR]\nEndereco=127.0.0.1\n" % (self.port, self.db)
        ini += "".join(s + "\n" for s in settings)
        with open(os.path.join(self.dir, "Config2.ini"), "w") as f:
            f.write(ini)
        self.binary, self.nofile = binary, nofile
        self.start()

    def start(self):
        def limits():
            if self.nofile:
                resource.setrlimit(resource.RLIMIT_NOFILE, (self.nofile, self.nofile))
        self.log = open(os.path.join(self.dir, "server.log"), "ab")
        self.proc = subprocess.Popen([self.binary, "--config", os.path.join(self.dir, "Config2.ini")],
                                     stdout=self.log, stderr=self.log, preexec_fn=limits)
        for _ in range(600):
            if b"atendendo em" in open(os.path.join(self.dir, "server.log"), "rb").read():
                return
            time.sleep(0.05)
        raise RuntimeError("server did not start")

    def peak_kb(self):
        for line in open("/proc/%d/status" % self.proc.pid):
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
        return 0

    def kill9(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.kill9()


def scramble(clear):
    # Scrambled once by the C++ helper (the client's own scrambler).
    return SCRAMBLED[clear]


SCRAMBLED = {}


def request(port, method, target, body=b"", token=None, headers=None, timeout=30):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    h = {"Content-Type": "application/json", "Accept": "application/json"}
    if token:
        h["Authorization"] = "Bearer " + token
    h.update(headers or {})
    t0 = time.monotonic()
    try:
        c.request(method, target, body=body, headers=h)
        r = c.getresponse()
        data = r.read()
        return r.status, data, (time.monotonic() - t0) * 1000
    except Exception as e:  # closed, reset, timed out
        return 0, str(e).encode(), (time.monotonic() - t0) * 1000
    finally:
        c.close()


def login(port, user="ADMIN", password="ADMIN"):
    body = json.dumps({"USUARIO": user, "SENHA": scramble(password)}).encode()
    st, data, ms = request(port, "GET", "/login", body)
    return (json.loads(data)["JWT"] if st == 200 else None), st, ms


def client_doc(key, name, version=None):
    cols = [{"Name": "T04_NumCliente", "DataType": "Int32"}, {"Name": "T04_Cliente", "DataType": "AnsiString", "Size": 40},
            {"Name": "T04_NumFilial", "DataType": "Int32"}]
    row = {"T04_NumCliente": key, "T04_Cliente": name, "T04_NumFilial": 0}
    if version is not None:
        cols.append({"Name": "T04_Versao", "DataType": "Int32"})
        row["T04_Versao"] = version
    return table_doc(cols, [row])


def table_doc(cols, rows):
    return json.dumps({"FDBS": {"Version": 15, "Manager": {"TableList": [{"class": "Table", "Name": "T", "ColumnList": cols,
                       "RowList": [{"RowID": i, "Original": r} for i, r in enumerate(rows)]}]}}}).encode()


# ---- scenarios ----------------------------------------------------------------------------------

def emfile(a):
    s = Server(a.bin, a.pg, nofile=1024)
    try:
        socks = []
        for _ in range(1100):
            try:
                socks.append(socket.create_connection(("127.0.0.1", s.port), timeout=5))
            except OSError:
                pass
        time.sleep(1)
        for x in socks:
            x.close()
        time.sleep(1)
        st, _, ms = request(s.port, "GET", "/login", b"{}", timeout=10)
        print("emfile: 1,100 connections under a 1,024 limit, then GET /login -> %s (%.0f ms)" % (st or "no answer", ms))
    finally:
        s.stop()


def bodies(a):
    s = Server(a.bin, a.pg)
    try:
        huge = b"a" * (60 * 1024 * 1024)
        t0 = time.monotonic()
        ths = [threading.Thread(target=request, args=(s.port, "POST" if i % 2 else "GET", "/?FLAG=4" if i % 2 else "/login", huge))
               for i in range(8)]
        for t in ths:
            t.start()
        probe = []
        def prober():
            while any(t.is_alive() for t in ths):
                probe.append(request(s.port, "GET", "/login", b"{}", timeout=30)[2])
                time.sleep(0.05)
        p = threading.Thread(target=prober)
        p.start()
        for t in ths:
            t.join()
        p.join()
        print("bodies: 8 x 60 MB without a token in %.1f s; server peak RSS %d MB; probe median %.1f ms, max %.0f ms"
              % (time.monotonic() - t0, s.peak_kb() // 1024, statistics.median(probe or [0]), max(probe or [0])))
    finally:
        s.stop()


def flood(a):
    s = Server(a.bin, a.pg, settings=["TentativasSenha=1000000", "TentativasSenhaEndereco=1000000"])
    try:
        token, _, _ = login(s.port)
        base = [request(s.port, "GET", "/?FLAG=99", b"{}", token)[2] for _ in range(20)]
        for attackers in (6, 60):
            stop = threading.Event()
            def attack():
                while not stop.is_set():
                    request(s.port, "GET", "/login", json.dumps({"USUARIO": "ADMIN", "SENHA": scramble("X")}).encode())
            ths = [threading.Thread(target=attack) for _ in range(attackers)]
            for t in ths:
                t.start()
            time.sleep(1)
            reads = [request(s.port, "GET", "/?FLAG=99", b"{}", token)[2] for _ in range(30)]
            stop.set()
            for t in ths:
                t.join()
            print("flood: %d attackers: read median %.1f ms (p95 %.1f; quiet %.1f)" % (
                attackers, statistics.median(reads), sorted(reads)[int(len(reads) * .95) - 1], statistics.median(base)))
    finally:
        s.stop()


def bigwrite(a):
    s = Server(a.bin, a.pg)
    try:
        token, _, _ = login(s.port)
        cols = [{"Name": "T04_NumCliente", "DataType": "Int32"}, {"Name": "T04_Cliente", "DataType": "AnsiString", "Size": 40},
                {"Name": "T04_NumFilial", "DataType": "Int32"}]
        doc = table_doc(cols, [{"T04_NumCliente": 0, "T04_Cliente": "BIG %d" % i, "T04_NumFilial": 0} for i in range(a.rows)])
        results = {}
        def big():
            results["big"] = request(s.port, "POST", "/?FLAG=4&ROTINA=Bench", doc, token, timeout=600)
        def small(i):
            results[i] = request(s.port, "POST", "/?FLAG=4&ROTINA=Bench", client_doc(0, "SMALL %d" % i), token, timeout=600)
        tb = threading.Thread(target=big)
        tb.start()
        time.sleep(0.5)
        ws = [threading.Thread(target=small, args=(i,)) for i in range(16)]
        for t in ws:
            t.start()
        time.sleep(0.5)
        reads = []
        while tb.is_alive() and len(reads) < 50:
            reads.append(request(s.port, "GET", "/?FLAG=99", b"{}", token, timeout=120)[2])
        tb.join()
        for t in ws:
            t.join()
        st, body, ms = results["big"]
        print("bigwrite: %d rows -> %s in %.1f s; reads meanwhile: %d, median %.1f ms, max %.0f ms" % (
            a.rows, st, ms / 1000, len(reads), statistics.median(reads or [0]), max(reads or [0])))
    finally:
        s.stop()


def fuzz(a):
    s = Server(a.bin, a.pg)
    try:
        token, _, _ = login(s.port)
        rng = random.Random(7)
        seeds = [("GET", "/?FLAG=4", b'{"FILTRO":"JO","INCLUIDESAT":true,"NUMUSUARIO":1,"ROTINA":"X","DATA1":"01/01/2024","DATA2":"01/01/2024"}'),
                 ("POST", "/?FLAG=4&ROTINA=F", client_doc(0, "FUZZ")), ("DELETE", "/?FLAG=4", b'{"FILTRO":"1"}'),
                 ("GET", "/login", json.dumps({"USUARIO": "ADMIN", "SENHA": scramble("ADMIN")}).encode())]
        counts = {}
        t0 = time.monotonic()
        n = 0
        while time.monotonic() - t0 < a.seconds:
            m, t, b = rng.choice(seeds)
            b = bytearray(b)
            for _ in range(rng.randint(1, 6)):
                if b and rng.random() < 0.5:
                    b[rng.randrange(len(b))] = rng.randrange(256)
                else:
                    b.insert(rng.randrange(len(b) + 1), rng.choice(b'{}[]",:0-9aZ\\\x00\xff'))
            st = request(s.port, m, t, bytes(b), token if rng.random() < 0.8 else None)[0]
            counts[st] = counts.get(st, 0) + 1
            n += 1
        alive = s.proc.poll() is None
        print("fuzz: %d mutated requests in %d s: statuses %s; server alive: %s" % (n, a.seconds, dict(sorted(counts.items())), alive))
    finally:
        s.stop()


def kill9(a):
    s = Server(a.bin, a.pg)
    acked, lost_total = {}, 0
    try:
        for round_ in range(3):
            token, _, _ = login(s.port)
            stop = threading.Event()
            lock = threading.Lock()
            def writer(w):
                i = 0
                while not stop.is_set():
                    name = "K9 %d %d %d" % (round_, w, i)
                    st, body, _ = request(s.port, "POST", "/?FLAG=4&ROTINA=K9", client_doc(0, name), token, timeout=10)
                    if st == 200:
                        with lock:
                            acked[int(body)] = name
                    i += 1
            ths = [threading.Thread(target=writer, args=(w,)) for w in range(8)]
            for t in ths:
                t.start()
            time.sleep(2 + random.random())
            s.kill9()
            stop.set()
            for t in ths:
                t.join()
            s.start()
        s.stop()
        import sqlite3
        present = dict(sqlite3.connect(s.db).execute(
            "SELECT T04_NumCliente, T04_Cliente FROM T04_CLIENT WHERE T04_Cliente LIKE 'K9 %'").fetchall())
        lost_total = sum(1 for k, v in acked.items() if present.get(k) != v)
        print("kill9: 3 kills during 8-thread writes: %d acknowledged, %d missing" % (len(acked), lost_total))
    finally:
        s.stop()


def saves(a):
    """One client saving one row at a time: the cost of FULL sync and of the audit rows."""
    for label, settings in (("FULL", []), ("NORMAL", ["SincronismoSQLite=NORMAL"])):
        s = Server(a.bin, a.pg, settings=settings)
        try:
            token, _, _ = login(s.port)
            ins, edits = [], []
            for i in range(300):
                st, body, ms = request(s.port, "POST", "/?FLAG=4&ROTINA=Bench", client_doc(0, "SAVE %d" % i), token)
                ins.append(ms)
                st, _, ms = request(s.port, "POST", "/?FLAG=4&ROTINA=Bench", client_doc(int(body), "SAVE %d E" % i, 0), token)
                edits.append(ms)
            print("saves (%s): insert median %.2f ms, edit median %.2f ms (p95 %.2f / %.2f)" % (
                label, statistics.median(ins), statistics.median(edits), sorted(ins)[284], sorted(edits)[284]))
        finally:
            s.stop()


def soak(a):
    s = Server(a.bin, a.pg)
    try:
        tokens = [login(s.port)[0] for _ in range(50)]
        stop = threading.Event()
        stats = {"req": 0, "5xx": 0, "none": 0}
        lock = threading.Lock()
        def user(tok, n):
            rng = random.Random(n)
            while not stop.is_set():
                if rng.random() < 0.7:
                    st = request(s.port, "GET", "/?FLAG=4", b'{"FILTRO":"SO","INCLUIDESAT":true}', tok)[0]
                else:
                    st = request(s.port, "POST", "/?FLAG=4&ROTINA=Soak", client_doc(0, "SO %d" % n), tok)[0]
                with lock:
                    stats["req"] += 1
                    stats["5xx"] += st >= 500
                    stats["none"] += st == 0
        ths = [threading.Thread(target=user, args=(t, i)) for i, t in enumerate(tokens)]
        for t in ths:
            t.start()
        time.sleep(a.seconds)
        stop.set()
        for t in ths:
            t.join()
        print("soak: 50 clients for %d s: %d requests, %d 5xx, %d without answer" % (a.seconds, stats["req"], stats["5xx"], stats["none"]))
    finally:
        s.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--pg")
    p.add_argument("--rows", type=int, default=40000)
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--scramble", help="the password scrambler helper (build/bin/orv_scramble)")
    p.add_argument("scenarios", nargs="*")
    a = p.parse_args()
    resource.setrlimit(resource.RLIMIT_NOFILE, (4096, max(4096, resource.getrlimit(resource.RLIMIT_NOFILE)[1])))
    helper = a.scramble or os.path.join(os.path.dirname(a.bin), "orv_scramble")
    for clear in ("ADMIN", "X"):
        SCRAMBLED[clear] = subprocess.check_output([helper, clear]).decode().strip()
    names = a.scenarios or ["emfile", "bodies", "flood", "bigwrite", "fuzz", "kill9"]
    for n in names:
        globals()[n](a)


if __name__ == "__main__":
    main()
