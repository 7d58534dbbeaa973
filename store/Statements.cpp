/*
 * Builds the statements whose column lists follow the category catalogue, each one on its first
 * call into a function-local static. Categories() is therefore read once per statement, and later
 * calls return the same text. The update and the insert take the catalogue's own parameter names,
 * and the sums alias each sum as its column.
 */
#include "store/Statements.h"

#include "store/Catalogue.h"

namespace Sql {

// Each category adds "column=:param," in catalogue order, and the last comma runs into the fixed
// R_beizhu and R_heji assignments. With one category c1/p1 the text is "Update tbl_record set
// renote=:pnote,c1=:p1,R_beizhu=:pbeizhu,R_heji=:pheji  where redate=:pdate".
const QString& UpdateDay() {
    static const QString text = [] {
        QString s = QStringLiteral("Update tbl_record set renote=:pnote,");
        for (const ExpenseCategory& c : Categories())
            s += QStringLiteral("%1=:%2,").arg(QLatin1String(c.column), QLatin1String(c.updateParam));
        s += QStringLiteral("R_beizhu=:pbeizhu,R_heji=:pheji  where redate=:pdate");
        return s;
    }();
    return text;
}

// Columns and values grow side by side, so the n-th column always pairs with the n-th parameter.
// Each list's trailing comma precedes the fixed R_beizhu, R_heji and Redate columns and their
// parameters.
const QString& InsertDay() {
    static const QString text = [] {
        QString columns = QStringLiteral("insert into tbl_record(renote,");
        QString values = QStringLiteral(") values(:pnote,");
        for (const ExpenseCategory& c : Categories()) {
            columns += QLatin1String(c.column) + u',';
            values += u':' + QLatin1String(c.insertParam) + u',';
        }
        return columns + QStringLiteral("R_beizhu,R_heji,Redate") + values + QStringLiteral(":pbeizhu,:pheji,:pdate)");
    }();
    return text;
}

// The column goes in unquoted twice, as the summed column and as its alias, so it must be a plain
// column name.
QString RangeColumnSum(const QString& column) {
    return QStringLiteral("Select sum(%1) as %1 from tbl_record where Redate between :p1 and :p2").arg(column);
}

// R_heji comes first, then one sum per category in catalogue order, each aliased as its column.
const QString& RangeSums() {
    static const QString text = [] {
        QString s = QStringLiteral("Select sum(R_heji) as R_heji");
        for (const ExpenseCategory& c : Categories())
            s += QStringLiteral(",sum(%1) as %1").arg(QLatin1String(c.column));
        return s + QStringLiteral(" from tbl_record where Redate between :p1 and :p2");
    }();
    return text;
}

// The column list is fixed here instead of coming from the catalogue, so changes to the catalogue
// do not reach it.
const QString& CategorySums() {
    // Kept exactly as written, spacing and letter case included.
    static const QString text =
        QStringLiteral("Select sum(r1_fuzhuang) as r1_fuzhuang,sum(r1_xiemao) as r1_xiemao,sum(R1_shipin) as "
                       "R1_shipin,sum(R2_shucai) as R2_shucai,sum(R2_shuiguo) as R2_shuiguo,sum(R2_mimian) as "
                       "R2_mimian,sum(R2_yanjiu) as R2_yanjiu,sum(R2_yingchou) as R2_yingchou, sum(R3_daikuan) as "
                       "R3_daikuan,sum(R3_zhuangxiu) as R3_zhuangxiu,sum(R3_jiaju) as R3_jiaju,sum(R3_gongju) as "
                       "R3_gongju,sum(R3_dianqi)as R3_dianqi,sum(R4_chefei) as R4_chefei,sum(R4_gongfen) as "
                       "R4_gongfen,sum(R4_youfei) as R4_youfei,sum(R4_meirong) as R4_meirong,sum(R4_meifa) as "
                       "R4_meifa,sum(R5_meiqi) as R5_meiqi,sum(R5_shuifei) as R5_shuifei,sum(R5_dianfei) as "
                       "R5_dianfei,sum(R5_wuye) as R5_wuye,sum(R5_weixiu) as R5_weixiu,sum(R5_youxian) as "
                       "R5_youxian,sum(R5_qunuan) as R5_qunuan,sum(R6_dianhua) as R6_dianhua,sum(R6_shouji) as "
                       "R6_shouji,sum(R6_shangwang) as R6_shangwang,sum(R6_youji) as R6_youji,sum(R7_menzhen) as "
                       "R7_menzhen,sum(R7_zhuyuan) as R7_zhuyuan,sum(R7_yaopin) as R7_yaopin,sum(R7_baojian) as "
                       "R7_baojian,sum(R_qita) as R_qita  from tbl_record where Redate between :p1 and :p2");
    return text;
}

} // namespace Sql
