#!/usr/bin/python3
# Test support: prints the records of a CSV file, as Python's csv module reads them, as JSON.
# Usage: read_csv.py FILE DELIMITER
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, delimiter=sys.argv[2]))
json.dump(rows, sys.stdout, ensure_ascii=False)
