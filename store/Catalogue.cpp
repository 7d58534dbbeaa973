/*
 * Holds the fixed table of the 34 expense categories and a parallel array of their column names as
 * QStrings. Both are built on first use and returned by reference. CategoryColumns fills its array
 * from Categories index for index, so both share the catalogue order and an index into one is
 * valid for the other.
 */
#include "store/Catalogue.h"

const std::array<ExpenseCategory, kCategoryCount>& Categories() {
    // The grid columns are filled from row 1 down: column 1 holds 3 categories, columns 2 to 4
    // five each, column 5 seven, and columns 6 and 7 four each, 33 in all, with the other-amount
    // at 0,0 as the 34th. Tab orders use each of 0..33 exactly once but not in table order: order
    // 3 has tab order 23, so it is reached right after order 24, and order 25 is second to last
    // with 32. For every row but the last, the update and insert parameter names are the same.
    static const std::array<ExpenseCategory, kCategoryCount> table{{
        {1, "R1_fuzhuang", "服装", "s1_fuzhuang", 1, 1, 0, "pr1p1", "pr1p1"},
        {2, "R1_xiemao", "鞋帽", "s1_xiemao", 1, 2, 1, "pr1p2", "pr1p2"},
        {3, "R1_shipin", "饰品", "s1_shipin", 1, 3, 23, "pr1p3", "pr1p3"},
        {4, "R2_shucai", "蔬菜", "s2_shucai", 2, 1, 2, "pr2p1", "pr2p1"},
        {5, "R2_shuiguo", "水果", "s2_shuiguo", 2, 2, 3, "pr2p2", "pr2p2"},
        {6, "R2_mimian", "米面", "s2_mimian", 2, 3, 4, "pr2p3", "pr2p3"},
        {7, "R2_yanjiu", "烟酒", "s2_yanjiu", 2, 4, 5, "pr2p4", "pr2p4"},
        {8, "R2_yingchou", "应酬", "s2_yingchou", 2, 5, 6, "pr2p5", "pr2p5"},
        {9, "R3_daikuan", "贷款", "s3_daikuan", 3, 1, 7, "pr3p1", "pr3p1"},
        {10, "R3_zhuangxiu", "装修", "s3_zhuangxiu", 3, 2, 8, "pr3p2", "pr3p2"},
        {11, "R3_jiaju", "家居", "s3_jiaju", 3, 3, 9, "pr3p3", "pr3p3"},
        {12, "R3_gongju", "工具", "s3_gongju", 3, 4, 10, "pr3p4", "pr3p4"},
        {13, "R3_dianqi", "电器", "s3_dianqi", 3, 5, 11, "pr3p5", "pr3p5"},
        {14, "R4_chefei", "车费", "s4_chefei", 4, 1, 12, "pr4p1", "pr4p1"},
        {15, "R4_gongfen", "公份", "s4_gongfen", 4, 2, 13, "pr4p2", "pr4p2"},
        {16, "R4_youfei", "油费", "s4_youfei", 4, 3, 14, "pr4p3", "pr4p3"},
        {17, "R4_meirong", "美容", "s4_meirong", 4, 4, 15, "pr4p4", "pr4p4"},
        {18, "R4_meifa", "美发", "s4_meifa", 4, 5, 16, "pr4p5", "pr4p5"},
        {19, "R5_meiqi", "煤气", "s5_meiqi", 5, 1, 17, "pr5p1", "pr5p1"},
        {20, "R5_shuifei", "水费", "s5_shuifei", 5, 2, 18, "pr5p2", "pr5p2"},
        {21, "R5_dianfei", "电费", "s5_dianfei", 5, 3, 19, "pr5p3", "pr5p3"},
        {22, "R5_wuye", "物业", "s5_wuye", 5, 4, 20, "pr5p4", "pr5p4"},
        {23, "R5_weixiu", "维修", "s5_weixiu", 5, 5, 21, "pr5p5", "pr5p5"},
        {24, "R5_youxian", "有线", "s5_youxian", 5, 6, 22, "pr5p6", "pr5p6"},
        {25, "R5_qunuan", "取暖", "s5_qunuan", 5, 7, 32, "pr5p7", "pr5p7"},
        {26, "R6_dianhua", "电话", "s6_dianhua", 6, 1, 24, "pr6p1", "pr6p1"},
        {27, "R6_shouji", "手机", "s6_shouji", 6, 2, 25, "pr6p2", "pr6p2"},
        {28, "R6_shangwang", "上网", "s6_shangwang", 6, 3, 26, "pr6p3", "pr6p3"},
        {29, "R6_youji", "邮寄", "s6_youji", 6, 4, 27, "pr6p4", "pr6p4"},
        {30, "R7_menzhen", "门诊", "s7_menzhen", 7, 1, 28, "pr7p1", "pr7p1"},
        {31, "R7_zhuyuan", "住院", "s7_zhuyuan", 7, 2, 29, "pr7p2", "pr7p2"},
        {32, "R7_yaopin", "药品", "s7_yaopin", 7, 3, 30, "pr7p3", "pr7p3"},
        {33, "R7_baojian", "保健", "s7_baojian", 7, 4, 31, "pr7p4", "pr7p4"},
        {34, "R_qita", "其他", "s_qita", 0, 0, 33, "prqita", "pqita"},
    }};
    return table;
}

const std::array<QString, kCategoryCount>& CategoryColumns() {
    static const std::array<QString, kCategoryCount> columns = [] {
        std::array<QString, kCategoryCount> names;
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = Categories()[i].Column();
        return names;
    }();
    return columns;
}
