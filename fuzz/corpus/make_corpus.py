#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

files:      settings files and history files in the byte layouts the program writes (every
            prefix form), the 16-bit-character form (0xFF 0xFFFE), truncated and over-long files;
            the settings fields' order and kinds are read from their table in ui/SettingsFile.h.
calculate:  real expressions, each preceded by the settings header the target reads (byte 0
            chooses the mode, see fuzz/FuzzCalculate.cpp).
large_value: operand texts and operations in the target's layout (see fuzz/FuzzLargeValue.cpp).
Run it from anywhere; it replaces the seeds it writes and leaves other files alone (the
finding-* seeds are inputs the fuzzers found, kept so that every short run tries them again;
files/program-written-* were written by the program itself: a settings file from Exit and a
history of five calculations saved through the save-history command).
"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def archive_string(data: bytes) -> bytes:
    n = len(data)
    if n < 0xFF:
        return bytes([n]) + data
    if n < 0xFFFE:
        return b"\xff" + struct.pack("<H", n) + data
    return b"\xff\xff\xff" + struct.pack("<I", n) + data


def wide_string(text: str) -> bytes:
    units = text.encode("utf-16-le")
    n = len(units) // 2
    # 0xFF, the word 0xFFFE, then the length in characters in the usual scheme.
    prefix = archive_string(b"\0" * n)[: -n or None] if n else b"\x00"
    return b"\xff\xfe\xff" + prefix + units


# The settings fields in file order, with their kinds, from the one table the program has.
def read_settings_fields():
    header = os.path.join(HERE, "..", "..", "ui", "SettingsFile.h")
    with open(header, encoding="utf-8") as f:
        fields = re.findall(r'\{"([^"]+)",\s*CSettingsKind::(Word|Text)', f.read())
    if not fields:
        raise SystemExit("no settings fields found in " + header)
    return fields


SETTINGS_FIELDS = read_settings_fields()
# What a first start writes; the seeds change some of these.
FIRST_START = {
    "m_nVisibleDigits": 100, "m_nRounding": 50, "m_strInput": b"",
    "m_nReserved1": 0, "m_nReserved2": 0, "m_nReserved3": 0,
    "m_strBuffers[1]": b" ", "m_strBuffers[2]": b" ", "m_strBuffers[3]": b" ",
}


def settings(**changes) -> bytes:
    """A settings file: the first start's values with changes (by member name, "[" and "]" left
    out: m_strBuffers1), in the table's order; a text given as a callable is written as it returns."""
    values = dict(FIRST_START)
    for name, value in changes.items():
        member = re.sub(r"(\d)$", r"[\1]", name) if name.startswith("m_strBuffers") else name
        if member not in values:
            raise SystemExit("no settings field " + member)
        values[member] = value
    out = b""
    for name, kind in SETTINGS_FIELDS:
        value = values[name]
        if kind == "Word":
            out += struct.pack("<I", value)
        else:
            out += value() if callable(value) else archive_string(value)
    return out


def cp1251(text: str) -> bytes:
    return text.encode("cp1251")


def write(folder, name, data: bytes):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def files():
    seeds = {
        "settings-first-start": settings(),
        "settings-typical": settings(m_strInput=b"2+3*4", m_strBuffers1=b"123", m_strBuffers2=b"(1+2)*3"),
        "settings-precision-edges": settings(m_nVisibleDigits=12, m_nRounding=11, m_strInput=b"1/7",
                                             m_nReserved1=1, m_nReserved2=2, m_nReserved3=0xFFFFFFFF),
        "settings-hand-written": settings(m_nVisibleDigits=0, m_nRounding=0xFFFFFFFF, m_strInput=b"2^100",
                                          m_strBuffers1=b"", m_strBuffers2=b"", m_strBuffers3=b""),
        "settings-input-254": settings(m_strInput=b"1" * 254),
        "settings-input-300": settings(m_strInput=b"9" * 300),
        "settings-input-65534": settings(m_strInput=b"1+" * 32766 + b"12"),
        "settings-cyrillic": settings(m_strInput=cp1251("Сброс"), m_strBuffers1=cp1251("История"),
                                      m_strBuffers2=b"1", m_strBuffers3=b"2"),
        "settings-wide-input": settings(m_strInput=lambda: wide_string("2+2"), m_strBuffers1=lambda: wide_string("Буфер")),
        # Cut inside the input's 16-bit form, after the length, and inside the input's prefix.
        "settings-wide-odd": settings()[:8] + b"\xff\xfe\xff\x03" + b"a\x00b",
        "settings-prefix-ffff-short": settings()[:8] + b"\xff\xff\xff",
        "settings-prefix-ffffffff": settings()[:8] + b"\xff\xff\xff\xff\xff\xff\xff" + b"1234",
        "settings-truncated": settings(m_strInput=b"2+3*4")[:13],
        "settings-extra-bytes": settings(m_strInput=b"1") + b"trailing bytes",
        "history-empty": b"\x00",
        "history-1000": archive_string(b"1" * 1000),
        "history-blocks": archive_string(b"2+3 =\r\n5\r\n\r\n1/3 =\r\n0,33333333333333333333333333333333333333333333333333\r\n\r\n"),
        "history-65534": archive_string(b"7" * 65534),
        "history-wide": wide_string("1+1 =\r\n2\r\n\r\n"),
        "history-wide-surrogates": b"\xff\xfe\xff\x04" + "𝟙".encode("utf-16-le") + b"\x00\xd8" + b"A\x00",
        "history-plain-text": b"12 plain text written by another program\n",
        "history-past-end": b"\xff\xe8\x03" + b"1" * 10,
        "history-nested-wide": b"\xff\xfe\xff\xff\xfe\xff\xff\xff\xff\x02\x00\x00\x00" + b"1\x002\x00",
    }
    for name, data in seeds.items():
        write("files", name, data)


EXPRESSIONS = [
    "2+3*4", "  2 + 3  ", "(1+2)*3", "2*(0-3)", "2-(0-3)", "2^(0-3)", "((7))", "(-7)", "-(5)",
    "-(0-3)", "007", "5%", "%", ",5", "1,2,", "0,0000000000000", "1/3", "1/7", "1000000/3",
    "123456789/7", "(0-2)^2", "(0-2)^3", "2*(0-3)^2", "(0-2)^(0-1)", "(1+1)^(0-2)", "(1,5^(0-2))",
    "(2*(0-3)+1)", "1+(2*(0-3)+1)", "2^(3*(0-4))", "2^(0-3)^2", "-2^2", "1/0+2", "7/0", "7/0,00",
    "0^(0-1)", "2^32884", "2^32885", "2^400", "123456789^1000", "1^4000000000", "0^4294967296",
    "1,5*2", "1+2+3+4", "19999999999999", "-12345678901234,56", "0,000000000000005",
    "2**3", "2+", "(1+2", "1+2)", ")(", "2(3)", "(+2)", "1,2,3", "1,", "2^^3", "1\r\n+2", "abc",
    "9" * 9900, "9" * 9901, "0," + "0" * 9899 + "1", "1" + "+1" * 300, "(" * 200 + "1" + ")" * 200,
    "1/3*3", "0,1+0,2", "99999999999999999999*99999999999999999999", "1-1", "0-0", "-0", "-0*5",
]


def calculate():
    for i, e in enumerate(EXPRESSIONS):
        text = e.encode("cp1251")
        write("calculate", "expr-%02d" % i, b"\x00" + text)
    # The same expressions under other settings: small (mode 1), boundary table (mode 2), raw
    # 32-bit values (mode 3).
    write("calculate", "rounding-0", b"\x01\x00\x64" + b"1/3+2/3")
    write("calculate", "rounding-1-visible-2", b"\x01\x01\x02" + b"1,55*1,55")
    write("calculate", "visible-0", b"\x01\x05\x00" + b"1/7")
    write("calculate", "boundary-10001", b"\x02\x12\x12" + b"1/7")
    write("calculate", "raw-max", b"\x03" + struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF) + b"2/3")
    write("calculate", "raw-9900", b"\x03" + struct.pack("<II", 9900, 12) + b"1/9")


def large_value():
    # Layout (see FuzzLargeValue.cpp): byte 0 the operation (bit 7: the operands' sign flags),
    # bytes 1-2 the fraction digits to round to, the first operand's text, ";", the second's.
    ops = ["text", "compare", "add", "subtract", "multiply", "quotient", "round", "power"]
    nines = "9" * 8
    pairs = [
        ("123", "456"), ("0", "0"), ("", ""), ("0,000", "-0"), (",5", "5,"), ("007,500", "0,25"),
        ("999999999,99", "1,01"), ("0,001", "1000"), ("1,5", "0,25"), ("12,3", "12,5"),
        # Patterned limbs: all nines, powers of the limb base, lengths at the limb boundaries.
        (nines * 3, "1"), ("1" + "0" * 16, nines), ("1" + "0" * 8 + ",00000001", "0," + nines),
        ("9" * 40, "9" * 40), ("2", "32884"), ("1,5", "3"), ("0,5", "1100"), ("7", "3"),
        ("1,2,3", "ab9c"), ("2", "10000000000"), ("0,99999999", "4294967296"),
    ]
    for op, name in enumerate(ops):
        for i, (a, b) in enumerate(pairs):
            rounding = [50, 0, 1, 8, 999, 1000][i % 6]
            head = bytes([op | (0x80 if i % 3 == 0 else 0), rounding & 0xFF, rounding >> 8])
            write("large_value", "%s-%02d" % (name, i), head + a.encode() + b";" + b.encode())


if __name__ == "__main__":
    files()
    calculate()
    large_value()
