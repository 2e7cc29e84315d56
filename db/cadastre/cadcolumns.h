// The field lists of the cadastre tables, in column order: the columns with which a table
// object creates its file when the file is missing (cadfields.h hands them to the engine).
// The order matters: a rebuild copies the rows of an older file into the new one column by
// column in order.
//
// A private header of db/cadastre: the table objects check their column maps against these
// lists when they are compiled.
#pragma once

#include "db/tables/fieldlist.h"

namespace qm::cadcolumns {

// Parcels "KE" and old parcels "SK" (47 columns).
inline constexpr tcolumn kKe[] = {
    {"NOMKE", 'N', 10, 0},  {"HANDLE", 'N', 10, 0}, {"NTP", 'C', 4},         {"VT", 'C', 1},
    {"VS", 'C', 2},         {"PLOST", 'N', 12, 2},  {"NOMKV", 'C', 3},       {"NOMUL", 'C', 5},
    {"NOM", 'C', 6},        {"RAJON", 'C', 2},      {"TYP", 'N', 2, 0},      {"REG", 'L'},
    {"PLAN", 'N', 4, 0},    {"FNAME", 'C', 8},      {"MES", 'N', 4, 0},      {"KAT", 'N', 2, 0},
    {"WAST", 'N', 2, 0},    {"KAT2", 'N', 2, 0},    {"KAT3", 'N', 2, 0},     {"A2", 'N', 9, 0},
    {"A3", 'N', 9, 0},      {"OGR1", 'N', 3, 0},    {"OGR2", 'N', 3, 0},     {"OGR3", 'N', 3, 0},
    {"SKICANOMER", 'C', 6}, {"SKICADATA", 'D'},     {"DOCAREA", 'N', 12, 0}, {"NWG", 'C', 2},
    {"NIMOT", 'N', 2, 0},   {"REVIR", 'N', 2, 0},   {"NTPNEW", 'C', 4},      {"VTNEW", 'C', 1},
    {"IMTYPE", 'N', 2, 0},  {"DATATYPE", 'C', 1},   {"REGDATE", 'D'},        {"ENDDATE", 'D'},
    {"PARTIDA", 'C', 20},   {"VAVOD", 'L'},         {"SUMA4", 'N', 11, 2},   {"KVNOMER4", 'C', 12},
    {"KVDATA4", 'D'},       {"PLAN14", 'N', 4, 0},  {"PLANOC", 'N', 4, 0},   {"nomer14", 'C', 10},
    {"DATE14", 'D'},        {"nomeroc", 'C', 10},   {"DATEoc", 'D'}};

// Forest data of parcels "LE" (28 columns).
inline constexpr tcolumn kLe[] = {
    {"NOMKE", 'N', 10, 0}, {"HANDLE", 'N', 10, 0}, {"NTP", 'C', 4},       {"VT", 'C', 1},      {"VS", 'C', 2},
    {"PLOST", 'N', 9, 0},  {"NOMKV", 'C', 3},      {"NOMUL", 'C', 5},     {"NOM", 'C', 4},     {"RAJON", 'C', 2},
    {"TYP", 'N', 2, 0},    {"REG", 'L'},           {"PLAN", 'N', 4, 0},   {"FNAME", 'C', 8},   {"VG", 'C', 1},
    {"VP", 'N', 2, 0},     {"PROIZHOD", 'C', 1},   {"PRED", 'N', 3, 0},   {"DV", 'N', 3, 0},   {"DL", 'C', 2},
    {"PODNOMER", 'C', 4},  {"WASR", 'N', 3, 0},    {"WISO", 'N', 3, 0},   {"DIAM", 'N', 3, 0}, {"ZAPAS", 'N', 8, 1},
    {"MES", 'N', 4, 0},    {"WAST", 'N', 2, 0},    {"DOCAREA", 'N', 9, 0}};

// Regulation parcels "RG" (8 columns).
inline constexpr tcolumn kRg[] = {{"PARCEL", 'N', 8, 0}, {"PLOST", 'N', 9, 2}, {"OTR", 'N', 2, 0},  {"VIDZ", 'N', 2, 0},
                                  {"PLAN", 'N', 4, 0},   {"FNAME", 'C', 8},    {"HARZ", 'N', 2, 0}, {"VS", 'N', 2, 0}};

// Attached places "PM" (7 columns).
inline constexpr tcolumn kPm[] = {{"PRNOMER", 'N', 6, 0}, {"NOMKE", 'N', 10, 0}, {"PARCEL", 'N', 8, 0}, {"URED", 'L'},
                                  {"NOMDOK", 'C', 10},    {"DATDOK", 'D'},       {"PLOST", 'N', 9, 2}};

// Utility networks "PK" (29 columns).
inline constexpr tcolumn kPk[] = {
    {"ID", 'N', 10, 0},      {"LAYER", 'N', 2, 0},    {"DIAM", 'N', 8, 0},    {"DEPTH", 'N', 8, 2},
    {"GOD", 'N', 4, 0},      {"MATER", 'N', 2, 0},    {"FORMA", 'N', 2, 0},   {"TYPEKL", 'N', 2, 0},
    {"BROJ", 'N', 2, 0},     {"DIAM2", 'N', 8, 0},    {"DIST", 'N', 8, 2},    {"TYPEPT", 'N', 2, 0},
    {"POLAGANE", 'N', 2, 0}, {"DERIVAT", 'N', 2, 0},  {"HARAKT", 'N', 2, 0},  {"TYPEEL", 'N', 2, 0},
    {"BROJKAB", 'N', 2, 0},  {"BROJCEVI", 'N', 2, 0}, {"VOLTAGE", 'N', 4, 0}, {"NOMKE", 'N', 10, 0},
    {"PLOST", 'N', 12, 2},   {"WALLWI", 'N', 6, 2},   {"LENGTH", 'N', 12, 2}, {"NOMER", 'C', 10},
    {"ZABEL", 'C', 50},      {"Pressure", 'N', 4, 1}, {"USAGE", 'N', 2, 0},   {"CABLETYPE", 'N', 2, 0},
    {"CABLESECH", 'N', 2, 0}};

// Buildings "sg" (26 columns).
inline constexpr tcolumn kSg[] = {{"NOMKE", 'N', 10, 0},
                                  {"CONST", 'N', 2, 0},
                                  {"FUNCP", 'N', 4, 0},
                                  {"GOD", 'C', 4},
                                  {"ETAJ", 'C', 2},
                                  {"VIS", 'N', 5, 2},
                                  {"PLOST", 'N', 9, 2},
                                  {"OI", 'L'},
                                  {"AS", 'L'},
                                  {"GOD1", 'C', 4},
                                  {"GOD2", 'C', 4},
                                  {"POD", 'N', 9, 0},
                                  {"ET2", 'C', 2},
                                  {"PRAVO", 'L'},
                                  {"ZONA", 'C', 2},
                                  {"RPLOST", 'N', 9, 0},
                                  {"FUNCPNEW", 'N', 4, 0},
                                  {"BLOK", 'C', 5},
                                  {"LEGAL", 'N', 2, 0},
                                  {"LEGALDATA", 'C', 20},
                                  {"DOCIZD", 'N', 4, 0},
                                  {"CODZAP", 'N', 4, 0},
                                  {"OLDNOM", 'C', 10},
                                  {"BRPOM", 'N', 3, 0},
                                  {"OBJECTID", 'N', 10, 0},
                                  {"VHOD", 'C', 4}};

// Additional parcel data "im" (27 columns).
inline constexpr tcolumn kIm[] = {
    {"NOMKE", 'N', 10, 0},  {"ZONA", 'C', 2},      {"PRAVO", 'L'},     {"POD", 'N', 9, 0},    {"OLDNOMKE", 'C', 30},
    {"OLDPLAN", 'N', 4, 0}, {"MESTO", 'N', 2, 0},  {"KK1", 'N', 5, 2}, {"KK2", 'N', 5, 2},    {"KK3", 'N', 5, 2},
    {"A1", 'C', 1},         {"PARCEL", 'C', 30},   {"KW", 'C', 10},    {"GODCAD", 'N', 4, 0}, {"GODREG", 'N', 4, 0},
    {"BT", 'N', 2, 0},      {"BK", 'N', 3, 0},     {"NAP", 'N', 1, 0}, {"PAZAR", 'N', 4, 0},  {"FTIP", 'N', 1, 0},
    {"BRIAG", 'N', 7, 0},   {"GRAD", 'N', 5, 2},   {"PAT", 'L'},       {"KPA", 'N', 4, 2},    {"OCAREA", 'N', 12, 2},
    {"PAT1", 'N', 2, 0},    {"IMAREA", 'N', 12, 2}};

// Parcel history "HI" (7 columns).
inline constexpr tcolumn kHi[] = {{"IMOT1", 'N', 10, 0}, {"IMOT2", 'N', 10, 0}, {"TYP", 'N', 2, 0},   {"REGDATE", 'D'},
                                  {"NOMAP1", 'C', 4},    {"NOMAP2", 'C', 4},    {"IMTYPE", 'N', 2, 0}};

// Parcel-to-forest links "GI" (8 columns).
inline constexpr tcolumn kGi[] = {{"NOMKE", 'N', 10, 0}, {"NOMLE", 'N', 10, 0}, {"DL", 'C', 2},
                                  {"OTDEL", 'N', 3, 0},  {"PODOTDEL", 'C', 4},  {"AREA", 'N', 9, 0},
                                  {"SUMA1", 'N', 11, 2}, {"SUMA2", 'N', 11, 2}};

// Plans and orders "np" (6 columns).
inline constexpr tcolumn kNp[] = {{"PLAN", 'N', 4, 0}, {"NAME", 'C', 35}, {"ZAPN", 'C', 15},
                                  {"ZAPD", 'D'},       {"NA", 'C', 40},   {"IZD", 'N', 4, 0}};

// Streets "nu" (5 columns).
inline constexpr tcolumn kNu[] = {
    {"NOMUL", 'C', 5}, {"IME", 'C', 45}, {"VID", 'C', 4}, {"EKNM", 'C', 5}, {"GRAO", 'C', 5}};

// Persons "so" (34 columns).
inline constexpr tcolumn kSo[] = {
    {"EGN", 'C', 13},      {"IME", 'C', 45},      {"KODSTR", 'C', 2},   {"EKNM", 'C', 5},      {"NOMUL", 'C', 5},
    {"NOM", 'C', 6},       {"RAJON", 'C', 4},     {"BLOK", 'C', 4},     {"VHOD", 'C', 4},      {"NOMAP", 'C', 3},
    {"ETAJ", 'C', 4},      {"NASLE", 'L'},        {"VID", 'N', 2, 0},   {"WHNOMER", 'C', 6},   {"PCOD", 'C', 4},
    {"EGN1", 'C', 10},     {"FDNOM", 'C', 8},     {"FDGOD", 'N', 4, 0}, {"REGWID", 'N', 2, 0}, {"REGTOM", 'C', 4},
    {"REGSTR", 'N', 5, 0}, {"AKTIZD", 'N', 2, 0}, {"AKTNOM", 'C', 10},  {"AKTDATA", 'D'},      {"REGPART", 'C', 10},
    {"REGIZD", 'N', 2, 0}, {"ADRESS", 'C', 35},   {"DATE4", 'D'},       {"WHNOMER4", 'C', 10}, {"DATE11", 'D'},
    {"DATATYPE", 'C', 1},  {"REGDATE", 'D'},      {"ENDDATE", 'D'},     {"UDNASL", 'C', 100}};

// Ownership and rights "ot" (36 columns).
inline constexpr tcolumn kOt[] = {
    {"NOMKE", 'N', 10, 0},  {"EGN", 'C', 13},      {"VIDDOK", 'N', 3, 0},  {"NOMDOK", 'C', 10},
    {"DATDOK", 'D'},        {"IDP1", 'N', 4, 0},   {"IDP2", 'N', 10, 4},   {"NOMAP", 'C', 3},
    {"TOM", 'C', 12},       {"REG", 'N', 6, 0},    {"DELO", 'N', 6, 0},    {"NOTZAV", 'L'},
    {"NOMZAV", 'N', 6, 0},  {"DATZAV", 'D'},       {"API1", 'N', 4, 0},    {"API2", 'N', 10, 4},
    {"FL_PROD", 'L'},       {"DATUP", 'D'},        {"USERIND", 'N', 3, 0}, {"DOCAREA", 'N', 12, 3},
    {"PARCEL", 'N', 12, 0}, {"VIDS", 'N', 2, 0},   {"IZ", 'N', 4, 0},      {"VPR", 'N', 2, 0},
    {"PART", 'C', 17},      {"SROK", 'D'},         {"DOCIDENT", 'C', 30},  {"IMTYPE", 'N', 2, 0},
    {"DATATYPE", 'C', 1},   {"REGDATE", 'D'},      {"ENDDATE", 'D'},       {"PTYPE", 'N', 2, 0},
    {"TOMzav", 'C', 12},    {"REGzav", 'N', 6, 0}, {"DELOzav", 'N', 6, 0}, {"DOPDOC", 'C', 1}};

// Restrictions "og" (13 columns).
inline constexpr tcolumn kOg[] = {
    {"NOMKE", 'N', 10, 0}, {"VIDOGR", 'N', 4, 0},  {"VIDDOK", 'N', 3, 0}, {"NOMDOK", 'C', 10}, {"DATDOK", 'D'},
    {"IZ", 'N', 4, 0},     {"VIDDOK1", 'N', 3, 0}, {"NOMDOK1", 'C', 10},  {"DATDOK1", 'D'},    {"IZ1", 'N', 4, 0},
    {"DATATYPE", 'C', 1},  {"REGDATE", 'D'},       {"ENDDATE", 'D'}};

// Issuers "IZ" (2 columns).
inline constexpr tcolumn kIz[] = {{"COD", 'N', 4, 0}, {"IME", 'C', 60}};

// Districts "nk" (2 columns).
inline constexpr tcolumn kNk[] = {{"RAJON", 'C', 2}, {"IME", 'C', 60}};

// Localities "me" (2 columns).
inline constexpr tcolumn kMe[] = {{"MES", 'N', 4, 0}, {"IME", 'C', 20}};

// Documents of an exchange import (17 columns).
inline constexpr tcolumn kDoc[] = {
    {"F1", 'N', 10, 0}, {"F2", 'C', 4},   {"F3", 'C', 10},  {"F4", 'C', 10},  {"F5", 'C', 12},  {"F6", 'C', 6},
    {"F7", 'C', 6},     {"F8", 'C', 4},   {"F9", 'C', 8},   {"F10", 'C', 10}, {"F11", 'C', 10}, {"F12", 'C', 45},
    {"F13", 'C', 10},   {"F14", 'C', 10}, {"F15", 'C', 12}, {"F16", 'C', 6},  {"F17", 'C', 6}};

// Addresses of an exchange import (11 columns).
inline constexpr tcolumn kAddr[] = {{"F1", 'N', 10, 0}, {"F2", 'C', 4},   {"F3", 'C', 6},  {"F4", 'C', 4},
                                    {"F5", 'C', 4},     {"F6", 'C', 4},   {"F7", 'C', 4},  {"F8", 'D'},
                                    {"F9", 'D'},        {"F10", 'C', 15}, {"F11", 'C', 30}};

} // namespace qm::cadcolumns
