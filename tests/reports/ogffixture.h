// The fixture of the statistical-form tests: the report fixture's program folder with the
// species list "ndv.dbf", seven forest kinds and the land kinds of the forms, and a project
// of twelve sub-compartments (two pseudo ones) and fifteen species rows whose every cell of
// the balance, ОГФ 1, 2, 3 and 6 is worked out by hand in the tests.
#pragma once

#include "tests/reports/reportfixture.h"

namespace qm::test {

struct togfpo {
    const char *otdel, *pod;
    double vg, vp, vs, zeml, larea, xa; // -1: blank
};
struct togfdv {
    const char *otdel, *pod;
    double dv, w, u, et, hoard, p; // -1: blank
};

inline DbfValue Num(double v) {
    return v < 0 ? DbfValue() : DbfValue(v);
}

class OgfFixture : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        using F = DbfFieldDef;
        std::filesystem::remove(programPath / "NVP.DBF");
        MakeDbf(programPath / "NVP.DBF", {F{"VP", 'N', 3}, F{"NAME", 'C', 30}},
                {{1.0, W1251("Семенно насаждение")},
                 {2.0, W1251("Издънково насаждение")},
                 {3.0, W1251("Култура")},
                 {5.0, W1251("Тополова плантация")},
                 {6.0, W1251("Незатворена култура")},
                 {7.0, W1251("Сечище")},
                 {10.0, W1251("Горски разсадник")},
                 {11.0, W1251("Ливада")},
                 {12.0, W1251("Скали и сипеи")}});
        std::filesystem::remove(programPath / "NVG.DBF");
        std::vector<std::vector<DbfValue>> kinds;
        const char* kindNames[] = {"Иглолистни", "Широколистни",  "Реконструкция", "Превръщане",
                                   "Пета",       "Нискостъблени", "Тополови"};
        for (int k = 1; k <= 7; ++k)
            kinds.push_back({double(k), W1251(kindNames[k - 1])});
        MakeDbf(programPath / "NVG.DBF", {F{"VG", 'N', 2}, F{"NAME", 'C', 30}}, kinds);
        WriteSpeciesList();
        WriteProject(Pods(), Species());
    }

    void WriteSpeciesList() {
        using F = DbfFieldDef;
        std::filesystem::remove(programPath / "ndv.dbf");
        std::vector<std::vector<DbfValue>> species;
        const std::pair<int, const char*> names[] = {
            {1, "Бял бор"}, {2, "Смърч"},   {3, "Чер бор"}, {4, "Ела"},          {11, "Бук"}, {16, "Цер"},
            {17, "Габър"},  {21, "Топола"}, {27, "Акация"}, {29, "Келяв габър"}, {76, "Дъб"}};
        for (const auto& [code, name] : names)
            species.push_back({double(code), W1251(name), code <= 8 ? 1.0 : 2.0});
        MakeDbf(programPath / "ndv.dbf", {F{"DV", 'N', 3}, F{"NAME", 'C', 30}, F{"DVTYP", 'N', 1}}, species);
    }

    static std::vector<togfpo> Pods() {
        return {
            {"    1", "     1  ", 1, 1, 1, 1, 10.00, 10.0}, // S1
            {"    1", "     2  ", 7, 1, 2, 1, 5.50, 5.0},   // S2: forest kind 7
            {"    1", "     3  ", 2, 2, 3, 2, 4.25, 4.0},   // S3
            {"    2", "     1  ", 5, 3, 4, 2, 2.00, 2.0},   // S4: forest kind 5
            {"    2", "     2  ", 6, 6, 5, 1, 3.50, 3.5},   // S5: coppice
            {"    2", "     3  ", 4, 7, 1, 2, 1.05, 4.5},   // S6: conversion
            {"    3", "     1  ", 1, 10, 99, 1, 6.00, 0.0}, // S7: land kind 10, no species
            {"    3", "     2  ", 0, 12, 12, 3, 2.35, 2.0}, // S8: blank codes, territory 3 all zero
            {"   *4", "     1  ", 1, 1, 1, 1, 100.0, 100.0}, {"    4", "    *1  ", 1, 1, 1, 1, 200.0, 200.0},
            {"    5", "     1  ", 1, 11, 6, 150, 0.45, 0.5}, // S11: territory 150, not named
            {"    5", "     2  ", 3, 5, 1, 2, 0.35, 0.3},    // S12
        };
    }
    static std::vector<togfdv> Species() {
        return {
            {"    1", "     1  ", 1, 20, 6, 2, 300, 7},    // a
            {"    1", "     1  ", 2, 21, 3, 2, 200, 7},    // b
            {"    1", "     1  ", 3, 161, 1, 1, 50, 3},    // c: over-storey, over 160
            {"    1", "     2  ", 21, 160, 10, 2, 400, 3}, // d
            {"    1", "     3  ", 11, 0, 7, 2, 150, 5},    // e: age 0
            {"    1", "     3  ", 76, 45, 3, 3, 30, 2},    // f: storey 3
            {"    2", "     1  ", 17, 30, 10, 2, 40, 6},   // g
            {"    2", "     2  ", 27, 12, 1, 2, 20, 4},    // h: 0.35
            {"    2", "     2  ", 29, 12, 9, 2, 60, 4},    // i: 3.15
            {"    2", "     3  ", 16, 50, 1, 2, 10, 8},    // j: 0.45
            {"    2", "     3  ", 76, 50, 9, 2, 90, 8},    // k: 4.05
            {"    3", "     2  ", 1, -1, 5, 2, -1, -1},    // l: age, stock and fullness blank
            {"   *4", "     1  ", 1, 50, 10, 2, 999, 5},   {"    5", "     1  ", 4, 100, 10, 2, 80, 10}, // m
            {"    5", "     2  ", 1, 141, 10, 2, 25, 9},                                                 // n
        };
    }

    void WriteProject(const std::vector<togfpo>& pods, const std::vector<togfdv>& species) {
        using F = DbfFieldDef;
        std::vector<std::vector<DbfValue>> po, dv;
        for (const togfpo& r : pods)
            po.push_back({W1251(r.otdel), W1251(r.pod), Num(r.vg), Num(r.vp), Num(r.vs), 1.0, Num(r.zeml), Num(r.larea),
                          Num(r.xa)});
        for (const togfdv& r : species)
            dv.push_back(
                {W1251(r.otdel), W1251(r.pod), Num(r.dv), Num(r.w), Num(r.u), Num(r.et), Num(r.hoard), Num(r.p)});
        std::filesystem::remove(projectPath / "ABpo.dbf");
        std::filesystem::remove(projectPath / "ABdv.dbf");
        MakeDbf(projectPath / "ABpo.dbf",
                {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"VG", 'N', 2}, F{"VP", 'N', 3}, F{"VS", 'N', 2},
                 F{"VT", 'N', 2}, F{"ZEML", 'N', 3}, F{"LAREA", 'N', 10, 2}, F{"XA", 'N', 6, 1}},
                po);
        MakeDbf(projectPath / "ABdv.dbf",
                {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"DV", 'N', 3}, F{"W", 'N', 3}, F{"U", 'N', 2}, F{"ET", 'N', 1},
                 F{"HOARD", 'N', 7}, F{"P", 'N', 2}},
                dv);
    }
};

} // namespace qm::test
