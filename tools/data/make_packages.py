#!/usr/bin/env python3
"""Writes the update file and the password-protected update packages of this release.

Each package is a standard ZIP archive (deflate, traditional PKWARE encryption) holding update
files made from the data files of this folder. Everything is deterministic: fixed timestamps and
encryption headers derived from the package name and password, so a rebuild gives the same bytes.
Usage: make_packages.py DATA_DIR KEYS_INI OUT_DIR
"""
import configparser
import hashlib
import os
import struct
import sys
import zipfile
import zlib

UNPACKED = {"temp0001truvtz_2324_06122024.tmp": "complemento_inicial.csv"}
# package (without ".tmp") -> (timestamp, [(file inside, data file)])
PACKAGES = {
    "temp0002truvtz_2985_27062025_dts": ((2025, 6, 27, 10, 15, 0),
                                         [("temp0002truvtz_2985_27062025.tmp", "complemento_uf_202509.csv")]),
    "temp0003gmtz_8516_23102025_dts": ((2025, 10, 23, 9, 0, 0),
                                       [("temp0003gmtz_8516_23102025.tmp", "incremento_estab_202511.csv"),
                                        ("temp0004gmtz_8516_23102025.tmp", "proc_incremento_202511.csv")]),
    "temp0003gmtz_8516_23102025-02_dts": ((2025, 11, 14, 16, 30, 0),
                                          [("temp0003gmtz_8516_23102025-02.tmp", "incremento_estab_202511_02.csv")]),
    "temp0005lfc_anexo_20260601_dts": ((2026, 5, 4, 11, 45, 0),
                                       [("temp0005lfc_anexo_20260601.txt", "complemento_uf_202605.csv")]),
    "temp0006gmtz_11164_11052026_dts": ((2026, 5, 11, 8, 20, 0),
                                        [("temp0006gmtz_11164_11052026.tmp", "incremento_estab_202605.csv")]),
}


def crc_table():
    t = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (0xEDB88320 ^ (c >> 1)) if c & 1 else c >> 1
        t.append(c)
    return t


CRC = crc_table()


def crc32_byte(crc, b):
    return CRC[(crc ^ b) & 0xFF] ^ (crc >> 8)


class PkCipher:
    """The traditional PKWARE stream cipher (APPNOTE 6.1)."""

    def __init__(self, password):
        self.k0, self.k1, self.k2 = 0x12345678, 0x23456789, 0x34567890
        for b in password:
            self._update(b)

    def _update(self, b):
        self.k0 = crc32_byte(self.k0, b)
        self.k1 = (self.k1 + (self.k0 & 0xFF)) & 0xFFFFFFFF
        self.k1 = (self.k1 * 134775813 + 1) & 0xFFFFFFFF
        self.k2 = crc32_byte(self.k2, self.k1 >> 24)

    def encrypt(self, data):
        out = bytearray()
        for p in data:
            t = (self.k2 | 2) & 0xFFFF
            out.append(p ^ (((t * (t ^ 1)) >> 8) & 0xFF))
            self._update(p)
        return bytes(out)


def dos_datetime(ts):
    y, mo, d, hh, mi, ss = ts
    return ((hh << 11) | (mi << 5) | (ss // 2)), (((y - 1980) << 9) | (mo << 5) | d)


def write_zip(path, members, password, ts):
    """members: [(name, bytes)]. Deflated and encrypted, no data descriptors."""
    dtime, ddate = dos_datetime(ts)
    body, central = bytearray(), bytearray()
    for name, data in members:
        crc = zlib.crc32(data) & 0xFFFFFFFF
        comp = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = comp.compress(data) + comp.flush()
        seed = hashlib.sha256(b"cabecalho|" + name.encode() + b"|" + password).digest()
        header = seed[:11] + bytes([crc >> 24])  # last byte checks the password
        enc = PkCipher(password).encrypt(header + packed)
        fname = name.encode("ascii")
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 1, 8, dtime, ddate, crc, len(enc), len(data),
                            len(fname), 0) + fname + enc
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 1, 8, dtime, ddate, crc, len(enc),
                               len(data), len(fname), 0, 0, 0, 0, 0, offset) + fname
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), len(body), 0)
    with open(path, "wb") as f:
        f.write(bytes(body) + bytes(central) + end)


def update_file(data_dir, source):
    # update files are Windows text: CR LF line ends
    with open(os.path.join(data_dir, source), encoding="ascii") as f:
        lines = [l.rstrip("\r\n") for l in f if l.strip()]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def main():
    data_dir, keys_ini, out_dir = sys.argv[1:4]
    keys = configparser.ConfigParser()
    keys.optionxform = str
    keys.read(keys_ini, encoding="utf-8")
    os.makedirs(out_dir, exist_ok=True)
    for name, source in UNPACKED.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(update_file(data_dir, source))
    for pkg, (ts, files) in PACKAGES.items():
        password = keys["PACOTES"][pkg].encode("ascii")
        if not 7 <= len(password) <= 17:
            raise SystemExit("password of %s must have 7 to 17 characters" % pkg)
        members = [(inside, update_file(data_dir, src)) for inside, src in files]
        path = os.path.join(out_dir, pkg + ".tmp")
        write_zip(path, members, password, ts)
        # read back with an independent reader before shipping
        with zipfile.ZipFile(path) as z:
            for inside, data in members:
                if z.read(inside, pwd=password) != data:
                    raise SystemExit("package %s does not read back" % pkg)


if __name__ == "__main__":
    main()
