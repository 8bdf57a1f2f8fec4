#!/usr/bin/python3
"""Writes tables of other code pages and dialects with python3-dbf, for the interop tests.

  python_dbf_tables.py codepage TABLE.dbf CODEPAGE NAME...
      a dBASE III table (NAME C(30), NR N(5,0)) in CODEPAGE (cp850, cp1250 ...), marked
      so in byte 29, one record per NAME (numbered from 1).
  python_dbf_tables.py foxpro TABLE.dbf
      a FoxPro 2 table (0xF5 with an FPT) in DOS 850: C N F D L M fields.
  python_dbf_tables.py visualfoxpro TABLE.dbf
      a Visual FoxPro table (0x30 with an FPT) in Windows-1252: C N F I D L M Y T B.
"""
import datetime
import sys

import dbf


def write(path, field_list, dbf_type, codepage, rows):
    table = dbf.Table(path, field_list, dbf_type=dbf_type, codepage=codepage)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    table.close()


kind, path = sys.argv[1], sys.argv[2]
if kind == 'codepage':
    write(path, 'NAME C(30); NR N(5,0)', 'db3', sys.argv[3],
          [(name, number) for number, name in enumerate(sys.argv[4:], start=1)])
elif kind == 'foxpro':
    write(path, 'NAME C(12); BETRAG N(10,2); KURS F(10,3); TAG D; OK L; NOTIZ M', 'fp', 'cp850',
          [('Müller', -3.5, 1.5, datetime.date(2024, 7, 15), True, 'Memo äöü'),
           ('Weiß', 12345.67, None, None, False, '')])
elif kind == 'visualfoxpro':
    write(path, 'NAME C(12); BETRAG N(10,2); KURS F(10,3); ANZAHL I; TAG D; OK L; NOTIZ M; '
          'PREIS Y; WANN T; WERT B', 'vfp', 'cp1252',
          [('Müller', -3.5, 1.5, 42, datetime.date(2024, 7, 15), True, 'Memo äöü', 12.5,
            datetime.datetime(2024, 7, 15, 12, 34, 56), 2.5),
           ('Weiß', 12345.67, None, -7, None, False, '', 0, None, 0)])
else:
    sys.exit('unknown kind ' + kind)
