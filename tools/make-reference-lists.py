#!/usr/bin/env python3
"""Writes the reference lists shipped beside the programs (data/cities.txt, data/okved.txt,
data/categories.txt) from the region table and the OKVED2 classifier.

    tools/make-reference-lists.py REGIONS.tsv OKVED2.csv OUT_DIR

REGIONS.tsv: a header line, then "code<TAB>name" lines. OKVED2.csv: "section";"code";"name"
lines, a section's own line having a blank code. The lists are UTF-8 with a byte-order mark and
CR LF line ends; each line is "display text=code".
"""
import csv
import sys
from pathlib import Path

INDENT = " " * 6

# Business categories as a sales user thinks of them, each with the OKVED division or group that
# fits it best, in the activity-code form the service's category filter takes.
CATEGORIES = [
    ("Автомобильное производство", "29"),
    ("Автосервис, ремонт автомобилей", "45.2"),
    ("Автозапчасти", "45.3"),
    ("Аренда и лизинг", "77"),
    ("Архитектура, проектирование, инжиниринг", "71"),
    ("Банки и финансовые услуги", "64"),
    ("Безопасность, охрана", "80"),
    ("Бухгалтерия, аудит", "69.2"),
    ("Ветеринария", "75"),
    ("Водоснабжение и водоотведение", "36"),
    ("Вывоз мусора, утилизация отходов", "38"),
    ("Гостиницы", "55"),
    ("Грузоперевозки", "49.4"),
    ("Деревообработка", "16"),
    ("Дизайн, фотография, переводы", "74"),
    ("Добыча полезных ископаемых", "08"),
    ("Издательская деятельность", "58"),
    ("Информационные услуги, хостинг", "63"),
    ("Кадровые агентства, подбор персонала", "78"),
    ("Кино, видео, телевидение", "59"),
    ("Консалтинг, управление", "70"),
    ("Красота, химчистка, бытовые услуги", "96"),
    ("Курьерская и почтовая доставка", "53"),
    ("Культура, искусство, развлечения", "90"),
    ("Лесное хозяйство", "02"),
    ("Машиностроение, оборудование", "28"),
    ("Медицина, клиники", "86"),
    ("Металлоконструкции, металлообработка", "25"),
    ("Металлургия", "24"),
    ("Мебельное производство", "31"),
    ("Научные исследования", "72"),
    ("Недвижимость, риелторы", "68"),
    ("Образование, обучение", "85"),
    ("Общественные организации", "94"),
    ("Оптовая торговля", "46"),
    ("Отделочные и специальные строительные работы", "43"),
    ("Пассажирские перевозки", "49.3"),
    ("Пищевое производство", "10"),
    ("Пластмассовые и резиновые изделия", "22"),
    ("Полиграфия, типографии", "18"),
    ("Продажа автомобилей", "45.1"),
    ("Производство напитков", "11"),
    ("Производство стройматериалов", "23"),
    ("Разработка программного обеспечения", "62"),
    ("Реклама, маркетинг", "73"),
    ("Ремонт бытовой техники и вещей", "95"),
    ("Ремонт и монтаж оборудования", "33"),
    ("Рестораны, кафе, общественное питание", "56"),
    ("Розничная торговля", "47"),
    ("Рыболовство и рыбоводство", "03"),
    ("Связь, телекоммуникации", "61"),
    ("Сельское хозяйство", "01"),
    ("Склады, хранение грузов", "52.1"),
    ("Социальные услуги", "88"),
    ("Спорт, фитнес", "93"),
    ("Страхование", "65"),
    ("Строительство", "41"),
    ("Строительство дорог и инженерных сооружений", "42"),
    ("Туризм, турагентства", "79"),
    ("Уборка, клининг", "81.2"),
    ("Фармацевтика", "21"),
    ("Химическое производство", "20"),
    ("Швейное производство, одежда", "14"),
    ("Электрооборудование", "27"),
    ("Электроника, приборы", "26"),
    ("Энергетика", "35"),
    ("Юридические услуги", "69.1"),
]


def write_list(path, entries):
    text = "".join(f"{display}={code}\r\n" for display, code in entries)
    path.write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))


def region_entries(regions_tsv):
    lines = regions_tsv.read_text(encoding="utf-8").splitlines()[1:]
    rows = [line.split("\t") for line in lines if line.strip()]
    rows.sort(key=lambda row: int(row[0]))
    return [(f"({code}) {name}", code) for code, name in rows]


def sentence_case(text):
    lower = text.lower()
    return lower[:1].upper() + lower[1:]


def okved_level(code):
    # "01" is one level below its section, every further digit one more ("01.11.1" is four).
    return len(code.replace(".", "")) - 1


def okved_entries(okved_csv):
    entries = []
    with okved_csv.open(encoding="utf-8", newline="") as source:
        for section, code, name in csv.reader(source, delimiter=";"):
            code = code.strip()
            if not code:
                entries.append((sentence_case(name), section))
            else:
                entries.append((f"{INDENT * okved_level(code)}{code} {name}", code))
    return entries


def category_entries(known_codes):
    missing = [code for _, code in CATEGORIES if code not in known_codes]
    if missing:
        sys.exit(f"categories name codes the classifier lacks: {missing}")
    return [(name, "-" + code) for name, code in sorted(CATEGORIES)]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    regions, okved, out = (Path(arg) for arg in sys.argv[1:])
    out.mkdir(parents=True, exist_ok=True)
    okved_list = okved_entries(okved)
    write_list(out / "cities.txt", region_entries(regions))
    write_list(out / "okved.txt", okved_list)
    write_list(out / "categories.txt", category_entries({code for _, code in okved_list}))


if __name__ == "__main__":
    main()
