-- The ledger file vantora.dll. The program never changes this schema; the build makes the file from it.
-- Amounts are REAL only: a text that is no number is refused by the CHECK rather than stored as text.
CREATE TABLE tbl_record (
    Redate TEXT NOT NULL UNIQUE CHECK (Redate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    Renote TEXT,
    R1_fuzhuang REAL CHECK (typeof(R1_fuzhuang) IN ('real', 'null')),
    R1_xiemao REAL CHECK (typeof(R1_xiemao) IN ('real', 'null')),
    R1_shipin REAL CHECK (typeof(R1_shipin) IN ('real', 'null')),
    R2_shucai REAL CHECK (typeof(R2_shucai) IN ('real', 'null')),
    R2_shuiguo REAL CHECK (typeof(R2_shuiguo) IN ('real', 'null')),
    R2_mimian REAL CHECK (typeof(R2_mimian) IN ('real', 'null')),
    R2_yanjiu REAL CHECK (typeof(R2_yanjiu) IN ('real', 'null')),
    R2_yingchou REAL CHECK (typeof(R2_yingchou) IN ('real', 'null')),
    R3_daikuan REAL CHECK (typeof(R3_daikuan) IN ('real', 'null')),
    R3_zhuangxiu REAL CHECK (typeof(R3_zhuangxiu) IN ('real', 'null')),
    R3_jiaju REAL CHECK (typeof(R3_jiaju) IN ('real', 'null')),
    R3_gongju REAL CHECK (typeof(R3_gongju) IN ('real', 'null')),
    R3_dianqi REAL CHECK (typeof(R3_dianqi) IN ('real', 'null')),
    R4_chefei REAL CHECK (typeof(R4_chefei) IN ('real', 'null')),
    R4_gongfen REAL CHECK (typeof(R4_gongfen) IN ('real', 'null')),
    R4_youfei REAL CHECK (typeof(R4_youfei) IN ('real', 'null')),
    R4_meirong REAL CHECK (typeof(R4_meirong) IN ('real', 'null')),
    R4_meifa REAL CHECK (typeof(R4_meifa) IN ('real', 'null')),
    R5_meiqi REAL CHECK (typeof(R5_meiqi) IN ('real', 'null')),
    R5_shuifei REAL CHECK (typeof(R5_shuifei) IN ('real', 'null')),
    R5_dianfei REAL CHECK (typeof(R5_dianfei) IN ('real', 'null')),
    R5_wuye REAL CHECK (typeof(R5_wuye) IN ('real', 'null')),
    R5_weixiu REAL CHECK (typeof(R5_weixiu) IN ('real', 'null')),
    R5_youxian REAL CHECK (typeof(R5_youxian) IN ('real', 'null')),
    R5_qunuan REAL CHECK (typeof(R5_qunuan) IN ('real', 'null')),
    R6_dianhua REAL CHECK (typeof(R6_dianhua) IN ('real', 'null')),
    R6_shouji REAL CHECK (typeof(R6_shouji) IN ('real', 'null')),
    R6_shangwang REAL CHECK (typeof(R6_shangwang) IN ('real', 'null')),
    R6_youji REAL CHECK (typeof(R6_youji) IN ('real', 'null')),
    R7_menzhen REAL CHECK (typeof(R7_menzhen) IN ('real', 'null')),
    R7_zhuyuan REAL CHECK (typeof(R7_zhuyuan) IN ('real', 'null')),
    R7_yaopin REAL CHECK (typeof(R7_yaopin) IN ('real', 'null')),
    R7_baojian REAL CHECK (typeof(R7_baojian) IN ('real', 'null')),
    R_qita REAL CHECK (typeof(R_qita) IN ('real', 'null')),
    R_beizhu TEXT CHECK (length(R_beizhu) <= 255),
    R_heji REAL CHECK (typeof(R_heji) IN ('real', 'null'))
);

CREATE TABLE tbl_login (
    keyid INTEGER PRIMARY KEY,
    logname TEXT NOT NULL COLLATE NOCASE,
    logpwd TEXT NOT NULL COLLATE NOCASE
);

CREATE TABLE tbl_show (
    Keyid INTEGER PRIMARY KEY,
    Shows TEXT NOT NULL
);
