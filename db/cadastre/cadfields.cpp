#include "db/cadastre/cadfields.h"

namespace qm {

namespace {

tdefrec C(const char* name, int width) {
    return {name, ftString, width, 0};
}
tdefrec N(const char* name, int digits, int decimals) {
    return {name, ftBCD, decimals, digits};
}
tdefrec D(const char* name) {
    return {name, ftDate, 0, 0};
}
tdefrec L(const char* name) {
    return {name, ftBoolean, 0, 0};
}

} // namespace

std::span<const tdefrec> KeFields() {
    static const tdefrec k[] = {N("NOMKE", 10, 0),  N("HANDLE", 10, 0), C("NTP", 4),         C("VT", 1),
                                C("VS", 2),         N("PLOST", 12, 2),  C("NOMKV", 3),       C("NOMUL", 5),
                                C("NOM", 6),        C("RAJON", 2),      N("TYP", 2, 0),      L("REG"),
                                N("PLAN", 4, 0),    C("FNAME", 8),      N("MES", 4, 0),      N("KAT", 2, 0),
                                N("WAST", 2, 0),    N("KAT2", 2, 0),    N("KAT3", 2, 0),     N("A2", 9, 0),
                                N("A3", 9, 0),      N("OGR1", 3, 0),    N("OGR2", 3, 0),     N("OGR3", 3, 0),
                                C("SKICANOMER", 6), D("SKICADATA"),     N("DOCAREA", 12, 0), C("NWG", 2),
                                N("NIMOT", 2, 0),   N("REVIR", 2, 0),   C("NTPNEW", 4),      C("VTNEW", 1),
                                N("IMTYPE", 2, 0),  C("DATATYPE", 1),   D("REGDATE"),        D("ENDDATE"),
                                C("PARTIDA", 20),   L("VAVOD"),         N("SUMA4", 11, 2),   C("KVNOMER4", 12),
                                D("KVDATA4"),       N("PLAN14", 4, 0),  N("PLANOC", 4, 0),   C("nomer14", 10),
                                D("DATE14"),        C("nomeroc", 10),   D("DATEoc")};
    return k;
}

std::span<const tdefrec> LeFields() {
    static const tdefrec k[] = {
        N("NOMKE", 10, 0), N("HANDLE", 10, 0), C("NTP", 4),      C("VT", 1),        C("VS", 2),       N("PLOST", 9, 0),
        C("NOMKV", 3),     C("NOMUL", 5),      C("NOM", 4),      C("RAJON", 2),     N("TYP", 2, 0),   L("REG"),
        N("PLAN", 4, 0),   C("FNAME", 8),      C("VG", 1),       N("VP", 2, 0),     C("PROIZHOD", 1), N("PRED", 3, 0),
        N("DV", 3, 0),     C("DL", 2),         C("PODNOMER", 4), N("WASR", 3, 0),   N("WISO", 3, 0),  N("DIAM", 3, 0),
        N("ZAPAS", 8, 1),  N("MES", 4, 0),     N("WAST", 2, 0),  N("DOCAREA", 9, 0)};
    return k;
}

std::span<const tdefrec> RgFields() {
    static const tdefrec k[] = {N("PARCEL", 8, 0), N("PLOST", 9, 2), N("OTR", 2, 0),  N("VIDZ", 2, 0),
                                N("PLAN", 4, 0),   C("FNAME", 8),    N("HARZ", 2, 0), N("VS", 2, 0)};
    return k;
}

std::span<const tdefrec> PmFields() {
    static const tdefrec k[] = {N("PRNOMER", 6, 0), N("NOMKE", 10, 0), N("PARCEL", 8, 0), L("URED"),
                                C("NOMDOK", 10),    D("DATDOK"),       N("PLOST", 9, 2)};
    return k;
}

std::span<const tdefrec> PkFields() {
    static const tdefrec k[] = {
        N("ID", 10, 0),      N("LAYER", 2, 0),   N("DIAM", 8, 0),      N("DEPTH", 8, 2),    N("GOD", 4, 0),
        N("MATER", 2, 0),    N("FORMA", 2, 0),   N("TYPEKL", 2, 0),    N("BROJ", 2, 0),     N("DIAM2", 8, 0),
        N("DIST", 8, 2),     N("TYPEPT", 2, 0),  N("POLAGANE", 2, 0),  N("DERIVAT", 2, 0),  N("HARAKT", 2, 0),
        N("TYPEEL", 2, 0),   N("BROJKAB", 2, 0), N("BROJCEVI", 2, 0),  N("VOLTAGE", 4, 0),  N("NOMKE", 10, 0),
        N("PLOST", 12, 2),   N("WALLWI", 6, 2),  N("LENGTH", 12, 2),   C("NOMER", 10),      C("ZABEL", 50),
        N("Pressure", 4, 1), N("USAGE", 2, 0),   N("CABLETYPE", 2, 0), N("CABLESECH", 2, 0)};
    return k;
}

std::span<const tdefrec> SgFields() {
    static const tdefrec k[] = {
        N("NOMKE", 10, 0), N("CONST", 2, 0),    N("FUNCP", 4, 0), C("GOD", 4),      C("ETAJ", 2),
        N("VIS", 5, 2),    N("PLOST", 9, 2),    L("OI"),          L("AS"),          C("GOD1", 4),
        C("GOD2", 4),      N("POD", 9, 0),      C("ET2", 2),      L("PRAVO"),       C("ZONA", 2),
        N("RPLOST", 9, 0), N("FUNCPNEW", 4, 0), C("BLOK", 5),     N("LEGAL", 2, 0), C("LEGALDATA", 20),
        N("DOCIZD", 4, 0), N("CODZAP", 4, 0),   C("OLDNOM", 10),  N("BRPOM", 3, 0), N("OBJECTID", 10, 0),
        C("VHOD", 4)};
    return k;
}

std::span<const tdefrec> ImFields() {
    static const tdefrec k[] = {N("NOMKE", 10, 0),  C("ZONA", 2),       L("PRAVO"),        N("POD", 9, 0),
                                C("OLDNOMKE", 30),  N("OLDPLAN", 4, 0), N("MESTO", 2, 0),  N("KK1", 5, 2),
                                N("KK2", 5, 2),     N("KK3", 5, 2),     C("A1", 1),        C("PARCEL", 30),
                                C("KW", 10),        N("GODCAD", 4, 0),  N("GODREG", 4, 0), N("BT", 2, 0),
                                N("BK", 3, 0),      N("NAP", 1, 0),     N("PAZAR", 4, 0),  N("FTIP", 1, 0),
                                N("BRIAG", 7, 0),   N("GRAD", 5, 2),    L("PAT"),          N("KPA", 4, 2),
                                N("OCAREA", 12, 2), N("PAT1", 2, 0),    N("IMAREA", 12, 2)};
    return k;
}

std::span<const tdefrec> HiFields() {
    static const tdefrec k[] = {N("IMOT1", 10, 0), N("IMOT2", 10, 0), N("TYP", 2, 0),   D("REGDATE"),
                                C("NOMAP1", 4),    C("NOMAP2", 4),    N("IMTYPE", 2, 0)};
    return k;
}

std::span<const tdefrec> GiFields() {
    static const tdefrec k[] = {N("NOMKE", 10, 0), N("NOMLE", 10, 0), C("DL", 2),        N("OTDEL", 3, 0),
                                C("PODOTDEL", 4),  N("AREA", 9, 0),   N("SUMA1", 11, 2), N("SUMA2", 11, 2)};
    return k;
}

std::span<const tdefrec> NpFields() {
    static const tdefrec k[] = {N("PLAN", 4, 0), C("NAME", 35), C("ZAPN", 15), D("ZAPD"), C("NA", 40), N("IZD", 4, 0)};
    return k;
}

std::span<const tdefrec> NuFields() {
    static const tdefrec k[] = {C("NOMUL", 5), C("IME", 45), C("VID", 4), C("EKNM", 5), C("GRAO", 5)};
    return k;
}

std::span<const tdefrec> SoFields() {
    static const tdefrec k[] = {
        C("EGN", 13),      C("IME", 45),      C("KODSTR", 2),    C("EKNM", 5),      C("NOMUL", 5),     C("NOM", 6),
        C("RAJON", 4),     C("BLOK", 4),      C("VHOD", 4),      C("NOMAP", 3),     C("ETAJ", 4),      L("NASLE"),
        N("VID", 2, 0),    C("WHNOMER", 6),   C("PCOD", 4),      C("EGN1", 10),     C("FDNOM", 8),     N("FDGOD", 4, 0),
        N("REGWID", 2, 0), C("REGTOM", 4),    N("REGSTR", 5, 0), N("AKTIZD", 2, 0), C("AKTNOM", 10),   D("AKTDATA"),
        C("REGPART", 10),  N("REGIZD", 2, 0), C("ADRESS", 35),   D("DATE4"),        C("WHNOMER4", 10), D("DATE11"),
        C("DATATYPE", 1),  D("REGDATE"),      D("ENDDATE"),      C("UDNASL", 100)};
    return k;
}

std::span<const tdefrec> OtFields() {
    static const tdefrec k[] = {N("NOMKE", 10, 0),  C("EGN", 13),      N("VIDDOK", 3, 0),  C("NOMDOK", 10),
                                D("DATDOK"),        N("IDP1", 4, 0),   N("IDP2", 10, 4),   C("NOMAP", 3),
                                C("TOM", 12),       N("REG", 6, 0),    N("DELO", 6, 0),    L("NOTZAV"),
                                N("NOMZAV", 6, 0),  D("DATZAV"),       N("API1", 4, 0),    N("API2", 10, 4),
                                L("FL_PROD"),       D("DATUP"),        N("USERIND", 3, 0), N("DOCAREA", 12, 3),
                                N("PARCEL", 12, 0), N("VIDS", 2, 0),   N("IZ", 4, 0),      N("VPR", 2, 0),
                                C("PART", 17),      D("SROK"),         C("DOCIDENT", 30),  N("IMTYPE", 2, 0),
                                C("DATATYPE", 1),   D("REGDATE"),      D("ENDDATE"),       N("PTYPE", 2, 0),
                                C("TOMzav", 12),    N("REGzav", 6, 0), N("DELOzav", 6, 0), C("DOPDOC", 1)};
    return k;
}

std::span<const tdefrec> OgFields() {
    static const tdefrec k[] = {N("NOMKE", 10, 0), N("VIDOGR", 4, 0), N("VIDDOK", 3, 0),  C("NOMDOK", 10),
                                D("DATDOK"),       N("IZ", 4, 0),     N("VIDDOK1", 3, 0), C("NOMDOK1", 10),
                                D("DATDOK1"),      N("IZ1", 4, 0),    C("DATATYPE", 1),   D("REGDATE"),
                                D("ENDDATE")};
    return k;
}

std::span<const tdefrec> IzFields() {
    static const tdefrec k[] = {N("COD", 4, 0), C("IME", 60)};
    return k;
}

std::span<const tdefrec> NkFields() {
    static const tdefrec k[] = {C("RAJON", 2), C("IME", 60)};
    return k;
}

std::span<const tdefrec> MeFields() {
    static const tdefrec k[] = {N("MES", 4, 0), C("IME", 20)};
    return k;
}

std::span<const tdefrec> DocFields() {
    static const tdefrec k[] = {N("F1", 10, 0), C("F2", 4),   C("F3", 10),  C("F4", 10),  C("F5", 12),  C("F6", 6),
                                C("F7", 6),     C("F8", 4),   C("F9", 8),   C("F10", 10), C("F11", 10), C("F12", 45),
                                C("F13", 10),   C("F14", 10), C("F15", 12), C("F16", 6),  C("F17", 6)};
    return k;
}

std::span<const tdefrec> AddrFields() {
    static const tdefrec k[] = {N("F1", 10, 0), C("F2", 4), C("F3", 6), C("F4", 4),   C("F5", 4),  C("F6", 4),
                                C("F7", 4),     D("F8"),    D("F9"),    C("F10", 15), C("F11", 30)};
    return k;
}

bool ColumnHoldsDigits(const DbfField& field, int digits) {
    if (field.kind != DbfKind::Numeric) return false;
    const int whole = field.decimals > 0 ? field.width - field.decimals - 1 : field.width;
    return whole >= digits;
}

} // namespace qm
