#!/usr/bin/env python3
"""The rows of the demo database, its letterhead logo and its settings files.

  demo_data.py sql        writes the rows as SQL statements (UTF-8) to
                          standard output; load them after schema.sql
  demo_data.py logo FILE  writes the letterhead logo (a 24-bit BMP)
  demo_data.py settings FOLDER KEY=VALUE...
                          lays out the settings files of an installation in
                          FOLDER (see write_settings); the keys PORT, USER,
                          PASSWORD and DATABASE name the demo's server login

The rows and the logo are the same on every run and every machine: the
numbers come from a fixed-seed generator of our own (not Python's, whose
algorithms may change), dates are fixed, and numbers are written with fixed
formats.

The data is a seed trader's: a catalogue of forage, turf and catch-crop seeds
(species, varieties and certification grades), stock batches, customers,
general and per-customer sale prices, purchase price bounds, saved mixtures,
and a little history. Besides the bulk rows, it holds on purpose the rows
that exercise the program's edge cases; README.md lists them.
"""

import math
import os
import shutil
import struct
import sys
import time

# --- Sizes ------------------------------------------------------------------

CATALOGUE_ROWS = 1200
STOCK_BATCHES = 2000
CUSTOMERS = 150
GENERAL_PRICES = 1000
PRICED_CUSTOMERS = 40  # customers with sale prices of their own
PRICES_PER_CUSTOMER = 50
GENERAL_BOUNDS = 1000  # general purchase price bounds
GROWERS = 20  # customers with purchase bounds of their own
BOUNDS_PER_GROWER = 50

EUR_RATE = 24.8  # CZK per EUR for the EUR prices


class Rng:
    """A 64-bit linear congruential generator (Knuth's MMIX constants) whose
    upper bits are used; fixed seed, fixed results."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return self.state >> 33

    def below(self, n):
        return self.next() % n

    def chance(self, p):
        return self.below(1000000) < p * 1000000

    def uniform(self, a, b):
        return a + (b - a) * self.below(1000001) / 1000000

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def sample(self, seq, k):
        items = list(seq)
        for i in range(k):
            j = i + self.below(len(items) - i)
            items[i], items[j] = items[j], items[i]
        return items[:k]


# --- Species, varieties, grades ---------------------------------------------

# (code, name, sale price of grade C2 in CZK per kg, number of varieties)
SPECIES = [
    (101, "Jílek vytrvalý", 68.0, 32),
    (102, "Jílek mnohokvětý", 56.0, 20),
    (103, "Jílek hybridní", 62.0, 14),
    (104, "Kostřava červená", 96.0, 26),
    (105, "Kostřava luční", 88.0, 20),
    (106, "Kostřava rákosovitá", 92.0, 16),
    (107, "Kostřava ovčí", 124.0, 10),
    (108, "Kostřava drsnolistá", 132.0, 8),
    (109, "Lipnice luční", 192.0, 24),
    (110, "Lipnice obecná", 158.0, 8),
    (111, "Bojínek luční", 148.0, 16),
    (112, "Srha laločnatá", 112.0, 16),
    (113, "Psineček tenký", 318.0, 10),
    (114, "Psineček výběžkatý", 276.0, 8),
    (115, "Ovsík vyvýšený", 142.0, 8),
    (116, "Trojštět žlutavý", 384.0, 6),
    (117, "Festulolium", 78.0, 14),
    (118, "Poháňka hřebenitá", 168.0, 6),
    (119, "Sveřep bezbranný", 108.0, 6),
    (201, "Jetel luční", 122.0, 28),
    (202, "Jetel plazivý", 214.0, 16),
    (203, "Jetel zvrhlý", 182.0, 10),
    (204, "Jetel inkarnát", 72.0, 8),
    (205, "Jetel alexandrijský", 66.0, 6),
    (206, "Vojtěška setá", 152.0, 26),
    (207, "Štírovník růžkatý", 286.0, 6),
    (208, "Vičenec ligrus", 62.0, 6),
    (209, "Komonice bílá", 74.0, 5),
    (210, "Hrách setý", 18.5, 14),
    (211, "Vikev setá", 36.0, 10),
    (301, "Hořčice bílá", 46.0, 12),
    (302, "Svazenka vratičolistá", 112.0, 8),
    (303, "Pohanka obecná", 42.0, 6),
    (304, "Ředkev olejná", 58.0, 8),
    (305, "Kmín kořenný", 124.0, 4),
]

VARIETY_NAMES = [
    "Amos", "Start", "Tatra", "Vltavín", "Sulino", "Jarka", "Zuzana", "Holyně", "Pálava", "Morava",
    "Niva", "Otava", "Kora", "Vanda", "Felina", "Petra", "Rožnovský", "Táborský", "Barvital",
    "Lakmus", "Kentaur", "Tetrax", "Jindřichovský", "Sázava", "Vysočina", "Šumava", "Krkonoš",
    "Radovan", "Bohemia", "Moravia", "Hanák", "Chodsko", "Beskyd", "Jizera", "Ohře", "Labe",
    "Dyje", "Svratka", "Oslava", "Lužnice", "Blanice", "Berounka", "Úhlava", "Radbuza", "Mže",
    "Ploučnice", "Kamenice", "Orlice", "Svitava", "Bečva", "Haná", "Opava", "Olše", "Ostravice",
    "Hana", "Eva", "Jana", "Lenka", "Marta", "Věra", "Zora", "Dana", "Ilona", "Šárka", "Libuše",
    "Ludmila", "Dagmar", "Květa", "Božena", "Alena", "Irena", "Romana", "Soňa", "Táňa", "Pastor",
    "Kvarteto", "Adéla", "Rapid", "Sprinter", "Baron", "Lord", "Kardinál", "Polaris", "Merkur",
    "Titan", "Atlas", "Orion", "Vega", "Sirius", "Apollo", "Pegas", "Kastor", "Pollux", "Gemini",
    "Aurora", "Diamant", "Rubín", "Smaragd", "Topas", "Opál", "Jantar", "Achát", "Granát", "Safír",
    "Krystal", "Perla", "Korál", "Ametyst", "Onyx", "Jaspis", "Malachit", "Tyrkys", "Beryl",
    "Dobrovický", "Hladký", "Přibyslavský", "Chlumecký", "Humpolecký", "Pelhřimovský", "Želivský",
    "Světlický", "Hodonínský", "Troubský", "Bílina", "Rosa", "Fialka", "Jiřina", "Bělka", "Zlatka",
    "Stela", "Duna", "Rival", "Forte", "Primus", "Viktor", "Ideál", "Record", "Favorit", "Agáta",
    "Karolína", "Tereza", "Klára", "Marek", "Ondřej", "Radek", "Vítek", "Borek", "Dubina", "Lesan",
    "Horal", "Podhorák", "Jihočech", "Slovácko", "Valach", "Lašsko", "Zlín", "Kroměříž", "Bałtyk",
    "Vigor", "Nektar", "Medea", "Tarant", "Delfín", "Kosatec", "Čejka", "Sokol", "Drozd", "Strnad",
]

# Certification grades in catalogue order, with the digit they add to the
# catalogue number. "" is a seed sold without certification.
GRADES = [("C1", "1"), ("C2", "2"), ("Z", "3"), ("", "0")]
GRADE_PRICE = {"C1": 1.06, "C2": 1.0, "Z": 0.9, "": 0.94}
KEEP_GRADE = {"C2": 0.85, "Z": 0.6, "": 0.15}

# Species offered also as a "variety-less" catalogue item (variety 900, no
# variety name): the catalogue list of the program leaves these out.
GENERIC_SPECIES = [101, 102, 104, 109, 201, 206, 301, 304]
GENERIC_VARIETY = 900


def nomenkla_of(druh, odruda, stupen):
    digit = dict(GRADES)[stupen]
    return "%03d%03d%s" % (druh, odruda, digit)


def build_catalogue(rng):
    """Catalogue rows as dicts, in (druh, odruda, grade) order."""
    items = []
    for code, name, price, count in SPECIES:
        names = rng.sample(VARIETY_NAMES, count)
        for odruda, variety in enumerate(names, start=1):
            factor = rng.uniform(0.9, 1.15)
            for stupen, _ in GRADES:
                items.append(dict(druh=code, odruda=odruda, stupen=stupen, naz_dru=name,
                                  naz_odru=variety, base=price * factor))
        if code in GENERIC_SPECIES:
            for stupen in ("C2", ""):
                items.append(dict(druh=code, odruda=GENERIC_VARIETY, stupen=stupen, naz_dru=name,
                                  naz_odru="", base=price * 0.85))
    # Every variety has C1 and the generic items stay; the other grades are
    # kept by chance (most varieties have C2, fewer Z, few an uncertified
    # lot), then added or dropped at random until the catalogue has its size.
    optional = [i for i, item in enumerate(items)
                if item["stupen"] != "C1" and item["odruda"] != GENERIC_VARIETY]
    kept = {i for i in optional if rng.chance(KEEP_GRADE[items[i]["stupen"]])}
    size = len(items) - len(optional) + len(kept)
    while size != CATALOGUE_ROWS:
        if size > CATALOGUE_ROWS:
            kept.remove(rng.pick(sorted(kept)))
            size -= 1
        else:
            kept.add(rng.pick([i for i in optional if i not in kept]))
            size += 1
    catalogue = [item for i, item in enumerate(items) if i not in optional or i in kept]
    for item in catalogue:
        item["nomenkla"] = nomenkla_of(item["druh"], item["odruda"], item["stupen"])
        item["pc"] = round2(item["base"] * GRADE_PRICE[item["stupen"]], 0.5)
        item["nc"] = round2(item["pc"] * 0.72, 0.01)
    return catalogue


def round2(value, step):
    return round(round(value / step) * step, 2)


# --- Customers -----------------------------------------------------------------

TOWNS = [
    ("586 01", "Jihlava"), ("580 01", "Havlíčkův Brod"), ("393 01", "Pelhřimov"),
    ("674 01", "Třebíč"), ("591 01", "Žďár nad Sázavou"), ("370 01", "České Budějovice"),
    ("500 02", "Hradec Králové"), ("779 00", "Olomouc"), ("602 00", "Brno"), ("301 00", "Plzeň"),
    ("530 02", "Pardubice"), ("460 01", "Liberec"), ("400 01", "Ústí nad Labem"),
    ("390 01", "Tábor"), ("397 01", "Písek"), ("377 01", "Jindřichův Hradec"),
    ("584 01", "Ledeč nad Sázavou"), ("582 22", "Přibyslav"), ("588 32", "Brtnice"),
    ("589 01", "Třešť"), ("675 71", "Náměšť nad Oslavou"), ("592 31", "Nové Město na Moravě"),
    ("570 01", "Litomyšl"), ("566 01", "Vysoké Mýto"), ("537 01", "Chrudim"),
    ("284 01", "Kutná Hora"), ("280 02", "Kolín"), ("288 02", "Nymburk"), ("276 01", "Mělník"),
    ("582 91", "Světlá nad Sázavou"), ("396 01", "Humpolec"), ("394 70", "Kamenice nad Lipou"),
    ("395 01", "Pacov"), ("582 63", "Ždírec nad Doubravou"), ("583 01", "Chotěboř"),
    ("594 01", "Velké Meziříčí"), ("595 01", "Velká Bíteš"), ("679 61", "Letovice"),
    ("680 01", "Boskovice"), ("767 01", "Kroměříž"), ("760 01", "Zlín"), ("686 01", "Uherské Hradiště"),
    ("695 01", "Hodonín"), ("690 02", "Břeclav"), ("671 81", "Znojmo"), ("378 81", "Slavonice"),
    ("382 32", "Velešín"), ("384 51", "Volary"), ("341 01", "Horažďovice"), ("339 01", "Klatovy"),
    ("345 62", "Holýšov"), ("348 15", "Planá"), ("353 01", "Mariánské Lázně"),
    ("438 01", "Žatec"), ("440 01", "Louny"), ("411 17", "Libochovice"), ("543 01", "Vrchlabí"),
    ("541 01", "Trutnov"), ("547 01", "Náchod"), ("516 01", "Rychnov nad Kněžnou"),
    ("790 01", "Jeseník"), ("787 01", "Šumperk"), ("792 01", "Bruntál"), ("741 01", "Nový Jičín"),
    ("738 01", "Frýdek-Místek"), ("756 61", "Rožnov pod Radhoštěm"), ("753 01", "Hranice"),
]

SURNAMES = [
    "Novák", "Svoboda", "Novotný", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý", "Horák",
    "Němec", "Pospíšil", "Pokorný", "Hájek", "Král", "Jelínek", "Růžička", "Beneš", "Fiala",
    "Sedláček", "Doležal", "Zeman", "Kolář", "Navrátil", "Čermák", "Vaněk", "Urban", "Blažek",
    "Kříž", "Kovář", "Bartoš", "Vlček", "Polák", "Musil", "Šimek", "Konečný", "Malý", "Holub",
    "Štěpánek", "Kadlec", "Dostál", "Soukup", "Mareš", "Moravec", "Sýkora", "Valenta", "Tichý",
]
FIRST_NAMES = [
    "Josef", "Jan", "Jiří", "Petr", "Pavel", "Jaroslav", "Martin", "Tomáš", "Miroslav", "František",
    "Zdeněk", "Václav", "Karel", "Milan", "Michal", "Vladimír", "Lukáš", "Jakub", "Ladislav",
]

COMPANY_PATTERNS = [
    "Zemědělské družstvo {town}", "ZD {town}", "Agro {town} a.s.", "Zemědělská společnost {town} s.r.o.",
    "Statek {town} s.r.o.", "Farma {surname}", "Zahradnictví {surname}", "{surname} {first} - SHR",
    "Technické služby {town} s.r.o.", "Golf Resort {town}", "Školní statek {town}",
    "Agrodružstvo {town}", "Rostlinná výroba {town} a.s.", "{surname} a syn s.r.o.",
    "Zahradní služby {surname}", "Lesy a zeleň {town} s.r.o.", "Sportovní areál {town}",
]


def ico_of(base7):
    """A company number of 8 digits with its check digit (weights 8..2)."""
    digits = "%07d" % base7
    total = sum(int(d) * w for d, w in zip(digits, range(8, 1, -1)))
    return digits + str((11 - total % 11) % 10)


# Customers fixed on purpose: (ico base, name, town index, lic_vnitro, role).
# Roles: "priced" customers get sale prices; "grower" customers get purchase
# bounds; the rest get neither.
SPECIAL_CUSTOMERS = [
    # The customer with a priced seed that has no stock.
    (2601234, "Zemědělská společnost Vysočina a.s.", 0, "A", "priced"),
    # Texts that must reach SQL escaped and file names sanitised.
    (2702345, 'Osiva "Zelená louka" s.r.o.', 1, "A", "priced"),
    (2803456, "Agro CZ A/S", 2, "A", "priced"),
    (2904567, "Dvořák & syn; zahradnictví", 3, "A", "priced"),
    (4105678, "Agro\\Servis Třebíč s.r.o.", 3, "A", "priced"),
    (4206789, "Farma 'U Lípy' – Šťastný", 4, "A", "grower"),
    # A listed customer without a single price.
    (4307890, "Zahradnictví Kopecký - Žluťoučký kůň", 5, "A", "none"),
    # Customers the program must not list.
    (4408901, "ZD Bystřice - v likvidaci", 6, "N", "priced"),
    (4509012, "Statek Malý (zrušeno)", 7, "N", "none"),
    # Two customers of one name in two towns.
    (4610123, "ZD Rozkvět", 8, "A", "none"),
    (4711234, "ZD Rozkvět", 9, "A", "none"),
]
CUSTOMER_X = ico_of(SPECIAL_CUSTOMERS[0][0])
CUSTOMER_WITHOUT_PRICES = ico_of(SPECIAL_CUSTOMERS[6][0])
GROWER_SECOND_BOUNDS = ico_of(SPECIAL_CUSTOMERS[5][0])


def build_customers(rng):
    customers = []
    names = set()
    for base, name, town, lic, role in SPECIAL_CUSTOMERS:
        psc, place = TOWNS[town]
        customers.append(dict(ico=ico_of(base), nazevpodni=name, posta="%s %s" % (psc, place),
                              lic_vnitro=lic, role=role))
        names.add(name)
    icos = {c["ico"] for c in customers}
    while len(customers) < CUSTOMERS:
        psc, place = rng.pick(TOWNS)
        pattern = rng.pick(COMPANY_PATTERNS)
        name = pattern.format(town=place, surname=rng.pick(SURNAMES), first=rng.pick(FIRST_NAMES))
        ico = ico_of(2000000 + rng.below(7000000))
        if name in names or ico in icos or len(name) > 80:
            continue
        names.add(name)
        icos.add(ico)
        customers.append(dict(ico=ico, nazevpodni=name, posta="%s %s" % (psc, place),
                              lic_vnitro="A", role="none"))
    # Roles for the generated customers: fill up to the counts asked for.
    priced = [c for c in customers if c["role"] == "priced"]
    growers = [c for c in customers if c["role"] == "grower"]
    free = [c for c in customers if c["role"] == "none" and c["ico"] not in
            {ico_of(b) for b, *_ in SPECIAL_CUSTOMERS}]
    for c in free[:PRICED_CUSTOMERS - len(priced)]:
        c["role"] = "priced"
    free = [c for c in free if c["role"] == "none"]
    for c in free[:GROWERS - len(growers)]:
        c["role"] = "grower"
    return customers


# --- Stock ----------------------------------------------------------------------


def batch_number(item, year, seq):
    """16 characters: "CZ", year, species, variety, grade digit, sequence."""
    return "CZ%02d%03d%03d%s%05d" % (year, item["druh"], item["odruda"] % 1000,
                                     item["nomenkla"][-1], seq)


def build_stock(rng, catalogue, reserved):
    """Stock batches as dicts, the catalogue items that have stock, and the
    two items whose batches are fixed on purpose; `reserved` items (by
    nomenkla) get no stock."""
    rows = []
    seq = [0]

    def add(item, zustatek, rezervace=0.0, nc=None, mj="kg", number=None, lomeni=25):
        seq[0] += 1
        rows.append(dict(
            partiecela=number or batch_number(item, 23 + seq[0] % 3, seq[0]), lomeni=lomeni,
            nc=item["nc"] if nc is None else nc, zustatek=zustatek, rezervace=rezervace,
            nomenkla=item["nomenkla"], druh=item["druh"], odruda=item["odruda"],
            stupen=item["stupen"], mj=mj, note=None))
        return rows[-1]

    edge = []

    # One seed in three batches of different stock and price: the selection
    # lists them by available stock, largest first; an edit of one applies to
    # all three.
    three = first_item(catalogue, 101, "C1", reserved)
    edge.append(add(three, 1200.0, 0.0, round(three["nc"] * 1.01, 2)))
    edge.append(add(three, 450.0, 50.0, round(three["nc"] * 0.96, 2)))
    edge.append(add(three, 800.0, 0.0, round(three["nc"] * 1.04, 2)))
    # Two batches of equal available stock: the cheaper first.
    pair = first_item(catalogue, 104, "C2", reserved)
    edge.append(add(pair, 300.0, 0.0, round(pair["nc"] * 1.02, 2)))
    edge.append(add(pair, 325.0, 25.0, round(pair["nc"] * 0.97, 2)))
    # Batches that are never offered: numbers of 15 and 17 characters,
    # species 0, variety 0, and stock kept in tonnes.
    odd = first_item(catalogue, 105, "C1", reserved)
    edge.append(add(odd, 500.0, number="CZ2410500110001"))
    edge.append(add(odd, 500.0, number="CZ241050011000002"))
    other = dict(odd, druh=0, odruda=7, stupen="", nomenkla="0000070", naz_dru="", naz_odru="")
    edge.append(add(other, 40.0, nc=12.0, lomeni=1))
    no_variety = dict(odd, odruda=0, nomenkla="1050000")
    edge.append(add(no_variety, 220.0))
    tonnes = first_item(catalogue, 210, "C1", reserved)
    edge.append(add(tonnes, 12.5, 0.0, round(tonnes["nc"] * 1000, 2), mj="t", lomeni=1))
    edge.append(add(tonnes, 8.0, 2.0, round(tonnes["nc"] * 1000, 2), mj="t", lomeni=1))
    for row in edge:
        row["note"] = "edge"

    # Most catalogue items with a variety have stock: one batch each, then the
    # rest of the batches spread over them.
    stocked = [i for i in catalogue
               if i["nomenkla"] not in reserved and i["odruda"] != GENERIC_VARIETY
               and i is not three and i is not pair and rng.chance(0.78)]
    for item in stocked:
        if len(rows) >= STOCK_BATCHES:
            break
        add(item, stock_amount(rng, item), reserve(rng), vary_price(rng, item["nc"]),
            lomeni=pack_size(item))
    while len(rows) < STOCK_BATCHES:
        item = rng.pick(stocked)
        add(item, stock_amount(rng, item), reserve(rng), vary_price(rng, item["nc"]),
            lomeni=pack_size(item))
    return rows, stocked + [three, pair], [three, pair]


def first_item(catalogue, druh, stupen, reserved):
    for item in catalogue:
        if (item["druh"] == druh and item["stupen"] == stupen and item["odruda"] != GENERIC_VARIETY
                and item["nomenkla"] not in reserved):
            return item
    raise LookupError((druh, stupen))


def pack_size(item):
    return 50 if item["druh"] >= 300 or item["druh"] == 210 else 25


def stock_amount(rng, item):
    pack = pack_size(item)
    return float(pack * (1 + rng.below(120)))


def reserve(rng):
    return float(25 * rng.below(8)) if rng.chance(0.25) else 0.0


def vary_price(rng, nc):
    return round(nc * rng.uniform(0.94, 1.06), 2)


# --- Prices ----------------------------------------------------------------------

SALE_NOTES = [
    "akce do 31.3.", "při odběru nad 500 kg sleva 3 %", "cena franko sklad", "nová sklizeň",
    "omezené množství", "cena včetně moření", "dodání do 14 dnů", "balení 10 kg za příplatek",
]
CUSTOMER_NOTES = ["smluvní cena", "rámcová smlouva", "cena dle dohody s ředitelem",
                  "věrnostní sleva", "sleva za platbu předem"]
BOUND_NOTES = ["výkup jen s atestem", "klíčivost min. 85 %", "dle čistoty", "výkup do 30.9."]


def price_row(ico, item, pc=0.0, ec=0.0, ncd=0.0, nch=0.0, ncd2=0.0, nch2=0.0, ncpopis=""):
    return dict(ico=ico, druh=item["druh"], odruda=item["odruda"], stupen=item["stupen"],
                misto="", nazevpartner="", pc=pc, ec=ec, ncd=ncd, nch=nch, ncd2=ncd2, nch2=nch2,
                ncpopis=ncpopis, nomenkla=item["nomenkla"])


def eur(pc):
    return round(pc / EUR_RATE, 2)


def build_sale_prices(rng, customers, stocked, catalogue, reserved, x_item, batched):
    """Sale prices; the seeds in several batches (`batched`) are priced
    generally and for customer X."""
    general_items = pick_priced(rng, stocked, catalogue, reserved, GENERAL_PRICES, batched)
    rows = []
    for item in general_items:
        note = rng.pick(SALE_NOTES) if rng.chance(0.08) else ""
        rows.append(price_row("", item, pc=item["pc"], ec=eur(item["pc"]), ncpopis=note))
    for c in customers:
        if c["role"] != "priced":
            continue
        items = rng.sample(general_items, PRICES_PER_CUSTOMER)
        if c["ico"] == CUSTOMER_X:
            items = [i for i in items if i not in batched][:len(items) - len(batched) - 1]
            items += batched + [x_item]  # x_item: priced for X only, and without stock
        for item in items:
            pc = round2(item["pc"] * rng.uniform(0.86, 0.98), 0.5)
            note = rng.pick(CUSTOMER_NOTES) if rng.chance(0.15) else ""
            rows.append(price_row(c["ico"], item, pc=pc, ec=eur(pc), ncpopis=note))
    return rows, general_items


def build_purchase_bounds(rng, customers, stocked, catalogue, reserved):
    general_items = pick_priced(rng, stocked, catalogue, reserved, GENERAL_BOUNDS)
    rows = []

    def bounds(item, ico, factor):
        ncd = round2(item["nc"] * 0.82 * factor, 0.5)
        nch = round2(item["nc"] * 0.97 * factor, 0.5)
        ncd2 = nch2 = 0.0
        if rng.chance(0.2):  # a lower pair for seed of lower purity
            ncd2 = round2(ncd * 0.8, 0.5)
            nch2 = round2(ncd * 0.95, 0.5)
        note = rng.pick(BOUND_NOTES) if rng.chance(0.1) else ""
        return price_row(ico, item, ncd=ncd, nch=nch, ncd2=ncd2, nch2=nch2, ncpopis=note)

    for item in general_items:
        rows.append(bounds(item, "", 1.0))
    for c in customers:
        if c["role"] != "grower":
            continue
        items = rng.sample(general_items, BOUNDS_PER_GROWER)
        for n, item in enumerate(items):
            if c["ico"] == GROWER_SECOND_BOUNDS and n == 0:
                # Only the second pair of bounds is set.
                ncd2 = round2(item["nc"] * 0.7, 0.5)
                rows.append(price_row(c["ico"], item, ncd2=ncd2, nch2=round2(ncd2 * 1.12, 0.5),
                                      ncpopis="jen druhá jakost"))
            else:
                rows.append(bounds(item, c["ico"], rng.uniform(0.95, 1.05)))
    return rows


def pick_priced(rng, stocked, catalogue, reserved, count, must=()):
    """`count` distinct catalogue items: mostly items in stock, some without,
    the `must` items among them."""
    in_stock = {i["nomenkla"] for i in stocked}
    without = [i for i in catalogue if i["nomenkla"] not in in_stock
               and i["nomenkla"] not in reserved and i["odruda"] != GENERIC_VARIETY]
    extra = rng.sample(without, min(60, len(without)))
    unique_stocked = [i for i in {i["nomenkla"]: i for i in stocked}.values() if i not in must]
    chosen = rng.sample(unique_stocked, count - len(extra) - len(must)) + extra + list(must)
    return sorted(chosen, key=catalogue_order)


def catalogue_order(item):
    return (item["druh"], item["odruda"], [g for g, _ in GRADES].index(item["stupen"]))


def duplicate_some(rng, rows, keys):
    """Copies of `keys` price rows, half of them general prices (1 or 2 extra
    each), as a store that wrote one row per stock batch leaves them."""
    general = [r for r in rows if r["ico"] == ""]
    own = [r for r in rows if r["ico"] != ""]
    copies = []
    for row in rng.sample(general, keys // 2) + rng.sample(own, keys - keys // 2):
        for _ in range(1 + rng.below(2)):
            copies.append(dict(row))
    return copies


# --- Mixtures, plan, orders, history, protocol -------------------------------


def mixture_rows(name, idents, parts):
    rows = []
    for item, procent in parts:
        rows.append(dict(druh=item["druh"], odruda=item["odruda"], stupen=item["stupen"],
                         naz_dru=item["naz_dru"], naz_odru=item["naz_odru"], procent=procent,
                         cena=item["nc"], pc=item["pc"], nazevs=name, idents=idents,
                         nomenkla=item["nomenkla"]))
    return rows


def build_mixtures(catalogue, general_items, missing_item):
    priced = {i["nomenkla"] for i in general_items}

    def seed(druh, stupen="C1", nth=0):
        found = [i for i in catalogue if i["druh"] == druh and i["stupen"] == stupen
                 and i["nomenkla"] in priced]
        return found[nth]

    return (
        mixture_rows("Luční směs Vysočina", 1, [
            (seed(101), 50.0), (seed(105), 30.0), (seed(201), 20.0)]) +
        mixture_rows("Parková směs", 2, [(seed(101, nth=1), 60.0), (seed(104), 39.5)]) +
        mixture_rows('Pastevní směs "Horal"', 3, [
            (seed(101, "C2"), 40.0), (seed(112), 30.0), (seed(202), 20.0), (missing_item, 10.0)]) +
        mixture_rows("Jetelotrávní směs", 4, [
            (seed(201, nth=1), 60.0), (seed(111), 25.0), (seed(103), 15.0)]) +
        mixture_rows("Jetelotrávní směs - úprava", 4, [
            (seed(201, nth=1), 55.0), (seed(111), 30.0), (seed(103), 15.0)]))


HISTORY_MODULES = [("Mixolvar", "01", "10", "jana", "OBCHOD-01", "192.168.10.21"),
                   ("Mixolvar", "02", "20", "petr", "OBCHOD-02", "192.168.10.22"),
                   ("Dispo", "07", "10", "mirek", "SKLAD-07", "192.168.10.27"),
                   ("Objednavky", "02", "20", "petr", "OBCHOD-02", "192.168.10.22")]


def build_history():
    rows = []
    for n in range(24):
        modul, pc, centre, user, computer, address = HISTORY_MODULES[n % len(HISTORY_MODULES)]
        day = 1 + n // 2
        rows.append(dict(modul=modul, pc=pc, stredisko=centre,
                         datumcas="2025-09-%02d %02d:%02d:%02d" % (day, 7 + n % 3, 5 + 2 * n, 11),
                         ipadr=address, computeruser=user, computername=computer,
                         mdatumcas="2025-06-30 14:12:00", mverze="5.3.0.112"))
    return rows


PROTOCOL_TEXT = "\r\n".join([
    "Protokol odeslání jednotlivého emailu ze dne: 12.01.2026",
    "Číslo PC: 02, středisko: 20",
    "--------------------",
    "Odesílání emailu pro: nakup@zdkrasnahora.example, obsah:",
    "Cenova nabidka smesi",
    "",
    "Dobrý den, posíláme nabídku dle telefonické domluvy.",
    "Čas vygenerovaného emailu: 12.01.2026 9:41:07",
    "--------------------",
    " ",
    "",
])


# --- SQL output --------------------------------------------------------------


def sql_text(value):
    escaped = value.replace("\\", "\\\\").replace("'", "\\'").replace("\r", "\\r").replace("\n", "\\n")
    return "'" + escaped + "'"


def sql_value(value):
    if value is None:
        return "NULL"
    if isinstance(value, str):
        return sql_text(value)
    if isinstance(value, float):
        return repr(round(value, 3))
    return str(value)


def write_insert(out, table, columns, rows, comment=None, batch=250):
    if comment:
        out.write("\n-- %s\n" % comment)
    for start in range(0, len(rows), batch):
        chunk = rows[start:start + batch]
        out.write("INSERT INTO %s (%s) VALUES\n" % (table, ", ".join(columns)))
        out.write(",\n".join("(" + ", ".join(sql_value(r[c]) for c in columns) + ")"
                             for r in chunk))
        out.write(";\n")


PRICE_COLUMNS = ["ico", "druh", "odruda", "stupen", "misto", "nazevpartner", "pc", "ec", "ncd",
                 "nch", "ncd2", "nch2", "ncpopis", "nomenkla"]


def write_sql(out):
    rng = Rng(0x5EED2026)
    catalogue = build_catalogue(rng)

    # Items kept out of stock on purpose: the seed priced only for customer
    # X, and the mixture component that is in neither stock nor the general
    # prices (a loaded mixture keeps its saved prices for it).
    x_item = first_item(catalogue, 207, "C1", set())
    missing_item = first_item(catalogue, 208, "C1", set())
    reserved = {x_item["nomenkla"], missing_item["nomenkla"]}

    customers = build_customers(rng)
    stock, stocked, batched = build_stock(rng, catalogue, reserved)
    sale, general_sale_items = build_sale_prices(rng, customers, stocked, catalogue, reserved,
                                                 x_item, batched)
    sale_copies = duplicate_some(rng, sale, 8)
    bounds = build_purchase_bounds(rng, customers, stocked, catalogue, reserved)
    bound_copies = duplicate_some(rng, bounds, 6)
    mixtures = build_mixtures(catalogue, general_sale_items, missing_item)

    out.write("-- The demo database's rows, written by resources/demo/demo_data.py.\n")
    out.write("-- UTF-8; load after schema.sql.\n")
    out.write("SET NAMES utf8mb4;\n")
    out.write("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION';\n")
    out.write("START TRANSACTION;\n")

    write_insert(out, "cenik", ["druh", "odruda", "stupen", "nomenkla", "naz_dru", "naz_odru"],
                 catalogue, "Catalogue")
    write_insert(out, "adresar", ["ico", "nazevpodni", "posta", "lic_vnitro"], customers,
                 "Customers (the first %d fixed on purpose)" % len(SPECIAL_CUSTOMERS))
    stock_columns = ["partiecela", "lomeni", "nc", "zustatek", "rezervace", "nomenkla", "druh",
                     "odruda", "stupen", "mj"]
    write_insert(out, "skarta", stock_columns, [r for r in stock if r["note"] == "edge"],
                 "Stock batches fixed on purpose: three batches of one seed, two of equal "
                 "stock, and batches never offered (15 and 17 characters, species 0, "
                 "variety 0, tonnes)")
    write_insert(out, "skarta", stock_columns, [r for r in stock if r["note"] != "edge"],
                 "Stock batches")
    write_insert(out, "kceny", PRICE_COLUMNS, sale,
                 "Sale prices: general (ico '') and per customer")
    write_insert(out, "kceny", PRICE_COLUMNS, sale_copies,
                 "Duplicate sale price rows, as a store of one row per batch leaves them")
    write_insert(out, "kcenyn", PRICE_COLUMNS, bounds,
                 "Purchase bounds: general (ico '') and per grower")
    write_insert(out, "kcenyn", PRICE_COLUMNS, bound_copies, "Duplicate purchase bound rows")
    write_insert(out, "ksmes", ["id", "druh", "odruda", "stupen", "naz_dru", "naz_odru",
                                "procent", "cena", "pc", "nazevs", "idents", "nomenkla"],
                 [dict(r, id=n) for n, r in enumerate(mixtures, start=1)],
                 "Saved mixtures: sums of 100 and 99.5, a component without stock or "
                 "price, and two mixtures of one identity")
    write_insert(out, "dealertopc", ["pc", "jmeno"], [
        dict(pc="01", jmeno="Jana Dvořáková"), dict(pc="02", jmeno="Petr Novotný"),
        dict(pc="07", jmeno="Miroslav Šťastný")], "People at the PCs (none for 05)")
    write_insert(out, "historiem", ["modul", "pc", "stredisko", "datumcas", "ipadr",
                                    "computeruser", "computername", "mdatumcas", "mverze"],
                 build_history(), "Module starts")
    plan_owner = next(c for c in customers if c["role"] == "priced")
    write_insert(out, "kplansmes", ["idents", "mnozstvi", "majitelsmesi", "zarazeno", "pc",
                                    "hotovo"], [
        dict(idents=1, mnozstvi=2.5, majitelsmesi="%s, %s" % (plan_owner["nazevpodni"],
                                                               plan_owner["posta"]),
             zarazeno="2025-11-04", pc=81.5, hotovo="A"),
        dict(idents=2, mnozstvi=0.8, majitelsmesi="", zarazeno="2026-01-09", pc=88.0, hotovo="N"),
        dict(idents=4, mnozstvi=1.2, majitelsmesi="", zarazeno="2026-01-12", pc=102.5,
             hotovo="N")], "Production plan")
    write_insert(out, "objnet", ["dealer", "sezona", "ico", "znakdod", "druh", "codruda",
                                 "stupen", "mnozstvi", "mj", "obal", "sklad", "moridlo", "stav",
                                 "pc", "pozna1"], [
        dict(dealer="101", sezona="1/26", ico=plan_owner["ico"], znakdod=3, druh="900",
             codruda="1", stupen="", mnozstvi=2.5, mj="t", obal="pytle", sklad="12",
             moridlo=" nemořeno", stav=0, pc=81.5,
             pozna1="Luční směs Vysočina(1) - %s 50%%, %s 30%%, %s 20%%, " % tuple(
                 r["naz_odru"] for r in mixtures[:3]))], "Order queue")
    write_insert(out, "protokol", ["stredisko", "typ", "text"], [
        dict(stredisko="20", typ="email", text=PROTOCOL_TEXT)],
        "Sending protocol of cost centre 20 (centre 10 has none yet)")
    out.write("COMMIT;\n")


# --- The letterhead logo -------------------------------------------------------


def write_logo(path):
    """An 85 x 80 pixel 24-bit BMP: three golden ears of grain fanning out of
    one bundle, on a green disc, on white."""
    width, height = 85, 80
    white, green, dark, gold = (255, 255, 255), (46, 125, 50), (27, 94, 32), (236, 182, 36)
    pixels = [[white] * width for _ in range(height)]
    cx, cy, r = 42.5, 40.0, 37.5
    for y in range(height):
        for x in range(width):
            d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if d2 <= r * r:
                pixels[y][x] = dark if d2 >= (r - 3) ** 2 else green

    def paint(test, box):
        x0, y0, x1, y1 = box
        for py in range(max(0, y0), min(height, y1 + 1)):
            for px in range(max(0, x0), min(width, x1 + 1)):
                if test(px + 0.5, py + 0.5):
                    pixels[py][px] = gold

    bx, by, length = 42.5, 71.0, 56.0
    for angle in (-24.0, 0.0, 24.0):
        dx, dy = math.sin(math.radians(angle)), -math.cos(math.radians(angle))

        def near_stem(px, py, dx=dx, dy=dy):
            u = (px - bx) * dx + (py - by) * dy
            v = (px - bx) * -dy + (py - by) * dx
            return 0 <= u <= 0.6 * length and abs(v) <= 0.9

        paint(near_stem, (0, 0, width - 1, height - 1))
        for k in range(7):
            t = 0.56 + 0.065 * k
            for side in ((-1, 1) if k < 6 else (0,)):
                gx = bx + t * length * dx + side * 2.6 * -dy
                gy = by + t * length * dy + side * 2.6 * dx

                def grain(px, py, gx=gx, gy=gy, dx=dx, dy=dy, side=side):
                    # a grain leans outwards from the stem
                    ax, ay = dx - side * 0.35 * dy, dy + side * 0.35 * dx
                    norm = math.hypot(ax, ay)
                    ax, ay = ax / norm, ay / norm
                    u = (px - gx) * ax + (py - gy) * ay
                    v = (px - gx) * -ay + (py - gy) * ax
                    return (u / 3.3) ** 2 + (v / 1.7) ** 2 <= 1.0

                paint(grain, (int(gx) - 5, int(gy) - 5, int(gx) + 5, int(gy) + 5))
    row_size = (width * 3 + 3) // 4 * 4
    image = bytearray()
    for y in reversed(range(height)):  # BMP rows go bottom-up
        row = bytearray()
        for red, grn, blue in pixels[y]:
            row += bytes((blue, grn, red))
        image += row + bytes(row_size - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + image)


# --- Settings files -----------------------------------------------------------


def set_ini_keys(path, section, pairs):
    """Sets keys of one section of an ini file (names compare without regard
    to case, as the program reads them), adding what is missing and keeping
    every other line as it is."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = "[%s]" % section.lower()
    start = next((i for i, l in enumerate(lines) if l.strip().lower() == header), None)
    if start is None:
        lines += ([""] if lines else []) + ["[%s]" % section]
        start = len(lines) - 1
    end = next((i for i in range(start + 1, len(lines)) if lines[i].strip().startswith("[")),
               len(lines))
    while end > start + 1 and not lines[end - 1].strip():
        end -= 1
    for key, value in pairs:
        at = next((i for i in range(start + 1, end)
                   if lines[i].split("=", 1)[0].strip().lower() == key.lower()), None)
        if at is None:
            lines.insert(end, "%s=%s" % (key, value))
            end += 1
        else:
            lines[at] = "%s=%s" % (lines[at].split("=", 1)[0].strip(), value)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def write_settings(folder, port, user, password, database):
    """The settings files of an installation in `folder`, laid out as the
    program's relative paths expect them: the program's folder mixolvar/ with
    its own mixolvar.ini and smesnast.ini, the shared tervan05.ini beside it
    ("..\\tervan05.ini"), and the service folders dispo05/ and obj05/ with
    vtervan.ini and logo.bmp ("..\\dispo05\\").

    A file is written from its template on first use only; afterwards the
    program and the user own it. Only the connection keys follow the server
    on every call (its port may change). Every ini file is made readable by
    its owner alone: it holds the login."""
    templates = os.path.join(os.path.dirname(os.path.abspath(__file__)), "settings")
    program = os.path.join(folder, "mixolvar")
    services = [os.path.join(folder, name) for name in ("dispo05", "obj05")]
    for path in [program] + services:
        os.makedirs(path, mode=0o700, exist_ok=True)

    def once(template, path):
        if os.path.exists(path):
            return False
        shutil.copyfile(os.path.join(templates, template), path)
        os.chmod(path, 0o600)
        return True

    workstation = os.path.join(program, "smesnast.ini")
    if once("smesnast.ini", workstation):
        # The season of this year: the settings form warns about another.
        set_ini_keys(workstation, "TForm2", [("szn_Text", "1/" + time.strftime("%y"))])
    for path in (os.path.join(program, "mixolvar.ini"), os.path.join(folder, "tervan05.ini")):
        once("logon.ini", path)
        set_ini_keys(path, "LogOn", [("IP", "127.0.0.1"), ("SQLport", port), ("User", user),
                                     ("Password", password), ("Database", database)])
    for service in services:
        once("vtervan.ini", os.path.join(service, "vtervan.ini"))
        logo = os.path.join(service, "logo.bmp")
        if not os.path.exists(logo):
            write_logo(logo)
    for path in [workstation, os.path.join(program, "mixolvar.ini"),
                 os.path.join(folder, "tervan05.ini")] + \
            [os.path.join(s, "vtervan.ini") for s in services]:
        os.chmod(path, 0o600)


def main(argv):
    if len(argv) == 2 and argv[1] == "sql":
        out = open(sys.stdout.fileno(), "w", encoding="utf-8", newline="\n", closefd=False)
        write_sql(out)
        out.flush()
        return 0
    if len(argv) == 3 and argv[1] == "logo":
        write_logo(argv[2])
        return 0
    if len(argv) >= 3 and argv[1] == "settings":
        keys = dict(arg.split("=", 1) for arg in argv[3:])
        write_settings(argv[2], keys["PORT"], keys["USER"], keys["PASSWORD"], keys["DATABASE"])
        return 0
    sys.stderr.write("usage: demo_data.py sql | logo FILE | settings FOLDER KEY=VALUE...\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
