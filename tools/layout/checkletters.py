#!/usr/bin/env python3
"""Finds words in the program's texts that mix Latin letters into Cyrillic ones (a Latin "a"
typed for a Cyrillic "а"). The texts the program keeps with such a letter on purpose are
listed below; any other mixed word is reported and the check fails.

Usage: checkletters.py <source root>
"""
import pathlib
import re
import sys

FOLDERS = ["app", "cadastre", "core", "db", "forest", "geo", "georef", "map", "mapio", "platform", "reports", "tools"]

# Texts of the program that carry a Latin letter inside a Cyrillic word as they are given.
KEPT = {
    "Пaраметри", "Mетод", "клавиaтура", "Зaпазване", "Файлаt", "теkст", "Tаблица", "Oт", "Kод", "Грешнa",
    "грeшки", "Oтдел", "Eрозия", "СеверO", "Трaнсформация", "Kоординати", "Религиознa", "грaници",
    "Oтдалечени", "mоже", "yyyyг",
}

STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
WORD = re.compile(r"[A-Za-zА-Яа-яЁё]+")
ESCAPE = re.compile(r"\\[ntr]")


def mixed_words(text):
    for word in WORD.findall(ESCAPE.sub(" ", text)):
        if re.search("[A-Za-z]", word) and re.search("[А-Яа-яЁё]", word):
            yield word


def main():
    root = pathlib.Path(sys.argv[1])
    problems = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                for literal in STRING.findall(line):
                    for word in mixed_words(literal):
                        if word not in KEPT:
                            problems.append(f"{path.relative_to(root)}:{number}: {word}")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} mixed words")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
