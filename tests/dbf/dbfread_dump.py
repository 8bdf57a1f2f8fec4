#!/usr/bin/python3
"""Prints a table as python3-dbfread reads it, as JSON: the live records and the
deleted ones, each a list of values (dates as YYYY-MM-DD).
Usage: dbfread_dump.py TABLE.dbf [--by-mark] [--exact]
  --by-mark  decode text by the table's code page byte (else as Windows-1252)
  --exact    numbers as the decimal text dbfread parses, digit for digit"""
import decimal
import json
import sys

from dbfread import DBF, FieldParser


class ExactNumbers(FieldParser):
    def parseN(self, field, data):
        text = data.strip().strip(b'\0').decode('ascii')
        return str(decimal.Decimal(text)) if text else None


encoding = None if '--by-mark' in sys.argv else 'cp1252'
parser = ExactNumbers if '--exact' in sys.argv else FieldParser
table = DBF(sys.argv[1], encoding=encoding, char_decode_errors='strict', load=True, parserclass=parser)


def plain(value):
    if hasattr(value, 'isoformat'):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):  # a currency field
        return str(value)
    return value


def values(record):
    return [plain(value) for value in record.values()]


print(json.dumps({'fields': table.field_names,
                  'encoding': table.encoding,
                  'records': [values(r) for r in table.records],
                  'deleted': [values(r) for r in table.deleted]}))
