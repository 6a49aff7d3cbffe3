/*
 * Holds the panel's layout as compile-time data and derives the design canvas size from it.
 * LayoutTable places the elements, and the two smaller tables attach a number to some of its
 * switches, joined by the text of the name column. The extent is folded from the visible rows
 * during compilation, checked against fixed numbers and handed out through one function. A row's
 * position counts beyond drawing order, because the scenery renderer indexes its cached reductions
 * by row number. The header must come first: its extern declarations give these constexpr tables
 * external linkage, which namespace-scope constants otherwise lack.
 */
#include "panel/LayoutTable.h"

namespace quillmark {

// key, name, parent, uid, imageOff, imageOn, type, x, y, w, h, visible
constexpr std::array<LayoutElement, kLayoutRowCount> LayoutTable = {{
    {"mobile_001", "mobile_001", "", "a5de42618d3a29fbbfb055662151cda5", "mobile.PNG", "", "Image", 24, -30, 7995, 5183, true},  // 0
    {"pannello_frontale_001", "pannello_frontale_001", "", "d4eb2f976e74fb067d0459b1a11d0999", "pannello_frontale.png", "", "Image", 366, 676, 5904, 3472, true},  // 1
    {"pannello_sotto_001", "pannello_sotto_001", "", "81c01a082113bf596dd1662a8d33724d", "pannello sotto.PNG", "", "Image", 369, 4212, 7325, 827, true},  // 2
    {"bottone_off_001", "bottone_001", "", "d573f9d6c365e6b0b4549cfef05c8691", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2553, 1130, 178, 184, true},  // 3
    {"bottone_off_002", "bottone_002", "", "616e10ca9bad491b71cced377dc716e9", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2731, 1130, 178, 184, true},  // 4
    {"bottone_off_003", "bottone_003", "", "663b5c3da10ef819bac7bac297f56794", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2909, 1130, 178, 184, true},  // 5
    {"bottone_off_004", "bottone_004", "", "6a0be455866714f2d189fd28a819bd5e", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3087, 1130, 178, 184, true},  // 6
    {"bottone_off_005", "bottone_005", "", "6254dcfdbb724e95f3da05c3610a9624", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3265, 1130, 178, 184, true},  // 7
    {"bottone_off_006", "bottone_006", "", "56d872035353f76e9056061fb54b92e6", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3443, 1130, 178, 184, true},  // 8
    {"bottone_off_007", "bottone_007", "", "8df203427b48e69e147eeefe7247b95f", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3621, 1130, 178, 184, true},  // 9
    {"bottone_off_008", "bottone_008", "", "299ffe4011b3e5b3f1c41a592d3a4d29", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3799, 1130, 178, 184, true},  // 10
    {"bottone_off_009", "bottone_009", "", "3fee10c7a7a6ba1653590001deee5c7a", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3977, 1130, 178, 184, true},  // 11
    {"bottone_off_010", "bottone_010", "", "492ecb2f19e6142e7b715146bc31b635", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4155, 1130, 178, 184, true},  // 12
    {"bottone_off_011", "bottone_011", "", "3b8a36bc6e54e7f341318ed8cc24dabd", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4333, 1130, 178, 184, true},  // 13
    {"bottone_off_012", "bottone_012", "", "96a5265f7c281463a548830291e5e0c5", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4511, 1130, 178, 184, true},  // 14
    {"bottone_off_013", "bottone_013", "", "e14610e73b3c44163dd44c43731675a4", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4689, 1130, 178, 184, true},  // 15
    {"bottone_off_014", "bottone_014", "", "8ffa439aaefdd29249b79ac7b4776b4f", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4867, 1130, 178, 184, true},  // 16
    {"bottone_off_015", "bottone_015", "", "599f5ef734130bb21e9d6b30eb03a868", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5045, 1130, 178, 184, true},  // 17
    {"bottone_off_016", "bottone_016", "", "05d75484d8271464ef01cdba2d4f7f28", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5223, 1130, 178, 184, true},  // 18
    {"bottone_off_017", "bottone_017", "", "08053f9e3010d5855d1aaeb0b4ee611d", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2550, 1599, 178, 184, true},  // 19
    {"bottone_off_018", "bottone_018", "", "89ee3b0a792e047aca6cda7b99d48865", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2728, 1599, 178, 184, true},  // 20
    {"bottone_off_019", "bottone_019", "", "93c837af84ff07ee0faf4f60955513ae", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2906, 1599, 178, 184, true},  // 21
    {"bottone_off_020", "bottone_020", "", "42cf148cb9a9d1962776fb554997a015", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3084, 1599, 178, 184, true},  // 22
    {"bottone_off_021", "bottone_021", "", "b86d52429c2ad6c16716aee910823343", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3262, 1599, 178, 184, true},  // 23
    {"bottone_off_022", "bottone_022", "", "c3644fba3409b758842acc277460e941", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3440, 1599, 178, 184, true},  // 24
    {"bottone_off_023", "bottone_023", "", "023d87fcd83d7ffde9a08706611ccd71", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3618, 1599, 178, 184, true},  // 25
    {"bottone_off_024", "bottone_024", "", "c88ec1d1dab3b8019b4a4b36b77c4331", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3796, 1599, 178, 184, true},  // 26
    {"bottone_off_025", "bottone_025", "", "645ea94cbc6156c209c4e2fd2b889803", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3974, 1599, 178, 184, true},  // 27
    {"bottone_off_026", "bottone_026", "", "c6a9db5b3bf5380cbcc85cb9e22995b6", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4152, 1599, 178, 184, true},  // 28
    {"bottone_off_027", "bottone_027", "", "a7920ff8cd1f0313a76a20297e6a7278", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4330, 1599, 178, 184, true},  // 29
    {"bottone_off_028", "bottone_028", "", "b4bd2595f5910ab71af9bb6b365db87d", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4508, 1599, 178, 184, true},  // 30
    {"bottone_off_029", "bottone_029", "", "1f3174c7e4197e3c70ef1a7b104eb547", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4686, 1599, 178, 184, true},  // 31
    {"bottone_off_030", "bottone_030", "", "7bb234ebf0bb5c64131ec82556c539ef", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4864, 1599, 178, 184, true},  // 32
    {"bottone_off_031", "bottone_031", "", "8d4f03fa51406b14507b060e973afdab", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5042, 1599, 178, 184, true},  // 33
    {"bottone_off_032", "bottone_032", "", "9134f2cdd263ada65f348bad62162e70", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5220, 1599, 178, 184, true},  // 34
    {"bottone_off_033", "bottone_033", "", "e46bb9e544ef6b225ff80235e4c3e8a3", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2547, 2070, 178, 184, true},  // 35
    {"bottone_off_034", "bottone_034", "", "290d09de267ebfad408019e3c7a6fc20", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2725, 2070, 178, 184, true},  // 36
    {"bottone_off_035", "bottone_035", "", "f9b7c42cdb46947ed3e540825c199894", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2903, 2070, 178, 184, true},  // 37
    {"bottone_off_036", "bottone_036", "", "46c209704ef38bc63384cb557d946cc7", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3081, 2070, 178, 184, true},  // 38
    {"bottone_off_037", "bottone_037", "", "4246732113a13e6bb3c8e5414527cff4", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3259, 2070, 178, 184, true},  // 39
    {"bottone_off_038", "bottone_038", "", "0e3fc6f2f9fb331f8df55874e826447b", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3437, 2070, 178, 184, true},  // 40
    {"bottone_off_039", "bottone_039", "", "3e97b8a5dd81c2b7ee5a54fb03094a07", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3615, 2070, 178, 184, true},  // 41
    {"bottone_off_040", "bottone_040", "", "eccdf0bdd42336d68fc0410f786d5f6f", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3793, 2070, 178, 184, true},  // 42
    {"bottone_off_041", "bottone_041", "", "e794a4cc5b4bff51a75e78cdbfb2920a", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3971, 2070, 178, 184, true},  // 43
    {"bottone_off_042", "bottone_042", "", "d4bb08b5ae15501145db1ebd6dc05dfe", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4149, 2070, 178, 184, true},  // 44
    {"bottone_off_043", "bottone_043", "", "f19bf5cc5967a86fbc4b87252a879a05", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4327, 2070, 178, 184, true},  // 45
    {"bottone_off_044", "bottone_044", "", "ceb834143bfbc6ba1b62eef5285c17c3", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4505, 2070, 178, 184, true},  // 46
    {"bottone_off_045", "bottone_045", "", "402957dee449ef38050938871eff3e8e", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4683, 2070, 178, 184, true},  // 47
    {"bottone_off_046", "bottone_046", "", "4b38640741bf3b16f5575e3c6b2382c2", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4861, 2070, 178, 184, true},  // 48
    {"bottone_off_047", "bottone_047", "", "a91130d24c6742614918ffdcc1a819a6", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5039, 2070, 178, 184, true},  // 49
    {"bottone_off_048", "bottone_048", "", "a19964fdf84ca33033e7fe28bceb58ad", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5217, 2070, 178, 184, true},  // 50
    {"bottone_off_049", "bottone_049", "", "d7dd81743285de560287fbec9030a249", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2550, 2547, 178, 184, true},  // 51
    {"bottone_off_050", "bottone_050", "", "d9cb668fda70b4d5e91b2038e631f3f6", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2728, 2547, 178, 184, true},  // 52
    {"bottone_off_051", "bottone_051", "", "89db3fc19adc7194dcedcf65409ee929", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2906, 2547, 178, 184, true},  // 53
    {"bottone_off_052", "bottone_052", "", "bcd6dcdcb5357589bcb78bf6c4eaec98", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3084, 2547, 178, 184, true},  // 54
    {"bottone_off_053", "bottone_053", "", "a4815476ec722c347dfbd3678f7dc999", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3262, 2547, 178, 184, true},  // 55
    {"bottone_off_054", "bottone_054", "", "4431fe2ff585b68b9731c48a9cd3d816", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3440, 2547, 178, 184, true},  // 56
    {"bottone_off_055", "bottone_055", "", "d8c92230b8653f0370a174e6ea11be3a", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3618, 2547, 178, 184, true},  // 57
    {"bottone_off_056", "bottone_056", "", "c439c6c2f4fa7fce24011cf6cd96dc42", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3796, 2547, 178, 184, true},  // 58
    {"bottone_off_057", "bottone_057", "", "0373fb4d3535ad141a49c6e358d6ab95", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3974, 2547, 178, 184, true},  // 59
    {"bottone_off_058", "bottone_058", "", "6ca4864297970ab902091abf25e57945", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4152, 2547, 178, 184, true},  // 60
    {"bottone_off_059", "bottone_059", "", "f4e96d474107a87dad139159e7b275b8", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4330, 2547, 178, 184, true},  // 61
    {"bottone_off_060", "bottone_060", "", "3fc32489c7cdabb134dd3474b6128da7", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4508, 2547, 178, 184, true},  // 62
    {"bottone_off_061", "bottone_061", "", "e6d318e57325bd90d637981c1075a867", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4686, 2547, 178, 184, true},  // 63
    {"bottone_off_062", "bottone_062", "", "16f235f7843357957eaab0191feffa4f", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4864, 2547, 178, 184, true},  // 64
    {"bottone_off_063", "bottone_063", "", "ef3e3c23268b47f044eb22af735c563d", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5042, 2547, 178, 184, true},  // 65
    {"bottone_off_064", "bottone_064", "", "5dc01b98796188a3398b82d52c6db98e", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5220, 2547, 178, 184, true},  // 66
    {"bottone_off_065", "bottone_065", "", "ebc0b016ca6fd2bc98ee264804373967", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2545, 3020, 178, 184, true},  // 67
    {"bottone_off_066", "bottone_066", "", "8d308077debe4558ec655efd620425dd", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2723, 3020, 178, 184, true},  // 68
    {"bottone_off_067", "bottone_067", "", "8d56a7c30032a9dc42688bd661887d75", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2901, 3020, 178, 184, true},  // 69
    {"bottone_off_068", "bottone_068", "", "93f01679dbfbaae67b9f5214e62f4c90", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3079, 3020, 178, 184, true},  // 70
    {"bottone_off_069", "bottone_069", "", "b89a0882b4b326bd372537f706d3f24f", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3257, 3020, 178, 184, true},  // 71
    {"bottone_off_070", "bottone_070", "", "f2d3d053d60a804b81fdb177e6a8ef5d", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3435, 3020, 178, 184, true},  // 72
    {"bottone_off_071", "bottone_071", "", "72f04f985f1240d3faedda668318e298", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3613, 3020, 178, 184, true},  // 73
    {"bottone_off_072", "bottone_072", "", "33665df857d9eeb56bac9842fb7c4cbf", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3791, 3020, 178, 184, true},  // 74
    {"bottone_off_073", "bottone_073", "", "1969704b298a777e30c24d23f48b8eda", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3969, 3020, 178, 184, true},  // 75
    {"bottone_off_074", "bottone_074", "", "13026ef42679a7b72cbbfe7464d2905b", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4147, 3020, 178, 184, true},  // 76
    {"bottone_off_075", "bottone_075", "", "8b2d89899ccb61a80e010c5a199cb186", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4325, 3020, 178, 184, true},  // 77
    {"bottone_off_076", "bottone_076", "", "59ded3f05dd6912cdf196892f1e41d61", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4503, 3020, 178, 184, true},  // 78
    {"bottone_off_077", "bottone_077", "", "0666bbe7b2143f035ec41a89b85d46a6", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4681, 3020, 178, 184, true},  // 79
    {"bottone_off_078", "bottone_078", "", "b3e71287fa3281e56b695639dbdecf65", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4859, 3020, 178, 184, true},  // 80
    {"bottone_off_079", "bottone_079", "", "d9b11ffacfc9f03e2019a9a66d4b03c4", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5037, 3020, 178, 184, true},  // 81
    {"bottone_off_080", "bottone_080", "", "7af9b38a8f5eec7a75065d26ebda51b6", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5215, 3020, 178, 184, true},  // 82
    {"bottone_off_081", "bottone_081", "", "c7e526fd629f3bdce5d758370a7f22b8", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2550, 3492, 178, 184, true},  // 83
    {"bottone_off_082", "bottone_082", "", "ccda1e506729e552fd8af6a8849294ba", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2728, 3492, 178, 184, true},  // 84
    {"bottone_off_083", "bottone_083", "", "dd8ca584bd2467d38eebd0057131e556", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 2906, 3492, 178, 184, true},  // 85
    {"bottone_off_084", "bottone_084", "", "ab0ecb621bd24a24626710b162c74439", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3084, 3492, 178, 184, true},  // 86
    {"bottone_off_085", "bottone_085", "", "f9fdae3f7ff9c3c7ab7f3eb23dbcd8d9", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3262, 3492, 178, 184, true},  // 87
    {"bottone_off_086", "bottone_086", "", "053b3986c696916fde11fc8f8b3f2a28", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3440, 3492, 178, 184, true},  // 88
    {"bottone_off_087", "bottone_087", "", "4c581afaf854a7db93db3b033316783c", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3618, 3492, 178, 184, true},  // 89
    {"bottone_off_088", "bottone_088", "", "82e7dcb454a5990ba187d9afde6601bd", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3796, 3492, 178, 184, true},  // 90
    {"bottone_off_089", "bottone_089", "", "9b0a12b4b28e828366db23e0d475c843", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 3974, 3492, 178, 184, true},  // 91
    {"bottone_off_090", "bottone_090", "", "267985f5604248e7e6c9369ba0cdb5fc", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4152, 3492, 178, 184, true},  // 92
    {"bottone_off_091", "bottone_091", "", "6ef291cae6baa6217041a4407aa113f6", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4330, 3492, 178, 184, true},  // 93
    {"bottone_off_092", "bottone_092", "", "d20ee69746a904d5d271d3e613dcd689", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4508, 3492, 178, 184, true},  // 94
    {"bottone_off_093", "bottone_093", "", "f43d789f43e4e511cf0f2876c83bd6fa", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4686, 3492, 178, 184, true},  // 95
    {"bottone_off_094", "bottone_094", "", "7ed72cc65dfe17f73326108758ea2ff7", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 4864, 3492, 178, 184, true},  // 96
    {"bottone_off_095", "bottone_095", "", "7e2c5cdd5840051f3017c9a987dd98da", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5042, 3492, 178, 184, true},  // 97
    {"bottone_off_096", "bottone_096", "", "2df86ff3a186fb7b1b4ff4b4e924ee6d", "bottone_off.PNG", "bottone_on.PNG", "ImageToggleButton", 5220, 3492, 178, 184, true},  // 98
    {"SW_off_001", "sw_001", "", "313c888c9f6a7943c0788097933cf83e", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 1745, 1154, 142, 142, true},  // 99
    {"SW_off_002", "sw_002", "", "f4941d5aea7537916967bb85e763321b", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 1745, 1627, 142, 142, true},  // 100
    {"SW_off_003", "sw_003", "", "c3affd9aeeb0ac2d64aecab9cc4981da", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 1745, 2098, 142, 142, true},  // 101
    {"SW_off_004", "sw_004", "", "e7f5affd618118b7ca50821f275ebeeb", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 1745, 2570, 142, 142, true},  // 102
    {"SW_off_005", "sw_005", "", "2d0667fdcd3644bbbaddf66dccd16f35", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 1745, 3044, 142, 142, true},  // 103
    {"SW_off_006", "sw_006", "", "eb85a3a6ca516df8e17e667bd32d619d", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 1745, 3510, 142, 142, true},  // 104
    {"SW_off_007", "sw_007", "", "2780d0982c783e314f52a2a7f3f51e36", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 3429, 4555, 142, 142, true},  // 105
    {"SW_off_008", "sw_008", "", "1b32a75a2704b85f20303e6bd77ebc89", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 3842, 4555, 142, 142, true},  // 106
    {"SW_off_009", "sw_009", "", "8a045ffca78322a8aa0734a70338531c", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 4373, 4557, 142, 142, true},  // 107
    {"SW_off_010", "sw_010", "", "0daf1e37a4cc2ce9e0b65f34b1808510", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 4538, 4557, 142, 142, true},  // 108
    {"SW_off_011", "sw_011", "", "233343e9a5318492e48515973acb6e97", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 4715, 4557, 142, 142, true},  // 109
    {"SW_off_012", "sw_012", "", "d02f0236c8dc14fa4f77fdb949c7ba59", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 4897, 4557, 142, 142, true},  // 110
    {"SW_off_013", "sw_013", "", "f6167314ad48aabaef43f93119e3edf0", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5074, 4557, 142, 142, true},  // 111
    {"SW_off_014", "sw_014", "", "c64a29ec7ceebe2c67ea2dd8b6b9c44e", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5260, 4563, 142, 142, true},  // 112
    {"SW_off_015", "sw_015", "", "a3478e813394d88a93c5576048d61426", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5258, 4557, 142, 142, true},  // 113
    {"SW_off_016", "sw_016", "", "0c587c36f22190aad04180da465441a0", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5437, 4557, 142, 142, true},  // 114
    {"SW_off_017", "sw_017", "", "0ed10c1d7f7784107a8be127816df61a", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 2040, 3510, 142, 142, true},  // 115
    {"SW_off_018", "sw_018", "", "e72d35dbec6ce8c12e707bd329f10c66", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5787, 845, 142, 142, true},  // 116
    {"SW_off_019", "sw_019", "", "7e6ca88a0a09eb9fa73bfd7df6e3b5ff", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5787, 3517, 142, 142, true},  // 117
    {"SW_off_020", "sw_020", "", "9401361af7cb8c7e675ee4894d17b835", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 2040, 3044, 142, 142, true},  // 118
    {"SW_off_021", "sw_021", "", "58d61c703b5eda4c3a98a122f78178a4", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5787, 3045, 142, 142, true},  // 119
    {"SW_off_022", "sw_022", "", "4145881db76e7d6a3f34305ad4c6d77a", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 2040, 2570, 142, 142, true},  // 120
    {"SW_off_023", "sw_023", "", "d4619419f059dd2e01586b61e96b33e8", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5787, 2571, 142, 142, true},  // 121
    {"SW_off_024", "sw_024", "", "04c1eab7e3f066ac1ef210ce0dfacf4e", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 2040, 2098, 142, 142, true},  // 122
    {"SW_off_025", "sw_025", "", "b7ca253a0d52f1ab6ee11e662118584b", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5787, 2092, 142, 142, true},  // 123
    {"SW_off_026", "sw_026", "", "05fcc6fd6a66445c903a420a193268e2", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 2040, 1627, 142, 142, true},  // 124
    {"SW_off_027", "sw_027", "", "cf1051fd62945f7ec5c4b7b1903b64b5", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5787, 1628, 142, 142, true},  // 125
    {"SW_off_028", "sw_028", "", "44648461efe8aa9ab87ea623ab5a0d88", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 2040, 1154, 142, 142, true},  // 126
    {"SW_off_029", "sw_029", "", "91fc7765c47da0f3c55ea46db6e78b76", "SW_off.PNG", "SW_on.PNG", "ImageToggleButton", 5787, 1156, 142, 142, true},  // 127
    {"slider_001", "slider_001", "", "e17c70a9d6cecae9592ee17688049d3f", "slider.PNG", "", "Slider", 727, 1148, 61, 159, true},  // 128
    {"slider_002", "slider_002", "", "1cec1c49bd1b7becb30e4db930f308f1", "slider.PNG", "", "Slider", 727, 1621, 61, 159, true},  // 129
    {"slider_003", "slider_003", "", "0b258b89be55870c27eb3f1db38d14c1", "slider.PNG", "", "Slider", 727, 2094, 61, 159, true},  // 130
    {"slider_004", "slider_004", "", "f64c9ceb535d0f739d2651ed7d65ee24", "slider.PNG", "", "Slider", 727, 2562, 61, 159, true},  // 131
    {"slider_005", "slider_005", "", "0732a8fc51060782fdcc164e915a3155", "slider.PNG", "", "Slider", 727, 3034, 61, 159, true},  // 132
    {"slider_006", "slider_006", "", "e21028a4f26c4978c1fed39b1512e7b4", "slider.PNG", "", "Slider", 727, 3508, 61, 159, true},  // 133
    {"PW_off_001", "pw_001", "", "1b1fd4d7fea76844ba8131f6faa3825b", "PW_off.PNG", "PW_on.PNG", "ImageToggleButton", 1480, 4439, 158, 366, true},  // 134
    {"BIN_off_001", "bin_001", "", "3330bf4c42a3d100b46008cd42b9b53d", "BIN_off.PNG", "", "Image", 3012, 4535, 166, 166, true},  // 135
    {"rotary_001", "rotary_001", "", "e05bd11c2a84da10c627f72f7f875982", "rotary.PNG", "", "Image", 1944, 4484, 284, 284, true},  // 136
    {"rotary_002", "rotary_002", "", "e7c43a60e0c122b9ca1bb360cbf4873e", "rotary.PNG", "", "Image", 2475, 4484, 284, 284, true},  // 137
    {"c_scheda_001", "c_scheda_001", "", "c5c8f7768ca47a8cab5380a8403f55ce", "c_scheda.PNG", "", "Image", 6346, 602, 1246, 1580, true},  // 138
}};

// Entries join to LayoutTable by its name column ("sw_009"), not by the key column ("SW_off_009").
// The names are plain C strings, so a lookup has to compare their text: equal literals need not
// share an address. Steps rise from left to right on the panel, from sw_009 at x 4373 with 5 to
// sw_016 at x 5437 with 16, and 16 is also the number of buttons in one row. The numbering jumps
// from sw_013 to sw_015, so sw_014 yields no length and a lookup must cope with a name that is not
// found.
constexpr std::array<LengthSwitchEntry, kLengthSwitchCount> LengthSwitchTable = {{
    {"sw_009", 5},
    {"sw_010", 6},
    {"sw_011", 9},
    {"sw_012", 10},
    {"sw_013", 12},
    {"sw_015", 15},
    {"sw_016", 16},
}};

constexpr std::array<LineClearEntry, kLineClearCount> LineClearTable = {{
    {"sw_029", 0},
    {"sw_027", 1},
    {"sw_025", 2},
    {"sw_023", 3},
    {"sw_021", 4},
    {"sw_019", 5},
}};

namespace {

// Takes the furthest right and bottom edges over the visible rows, each side on its own, so the
// two may come from different elements. It can run during compilation because LayoutTable is
// defined as constexpr earlier in this same source file; the header's extern declaration alone
// would not expose the values. Evaluated that way, an int32_t overflow in an edge sum is a compile
// error instead of a wrong size at run time.
constexpr DesignSize ComputeDesignExtent() {
    // Starting from 0 ties the result to the design origin rather than to the leftmost element.
    // Negative positions therefore never enlarge the canvas, and an element lying wholly left of
    // the origin adds nothing to the width.
    int32_t width = 0;
    // The same origin rule shows in the real data: mobile_001 starts at y -30 and is 5183 high,
    // yet the height comes out as 5153, because the 30 pixels above the origin are not counted.
    int32_t height = 0;
    // The order of the rows has no effect here, since only the maximum is kept; it matters for
    // drawing. Binding by reference avoids copying a whole element at each step.
    for (const LayoutElement& e : LayoutTable) {
        // Hidden rows must not stretch the canvas. Every row is visible at present, so clearing
        // the flag on an outer one changes the result: without mobile_001 the extent would shrink
        // to 7694 x 5039, both set by pannello_sotto_001 (369 + 7325 and 4212 + 827). The test
        // also passes over rows missing from the initializer, because the array fills those with
        // zeros and so with visible false.
        if (!e.visible) continue;
        // The sum is the exclusive right edge, one past the last column covered, so it can serve
        // directly as a width. Row 0 sets it to 24 + 7995 = 8019 and no later row gets beyond
        // that; row 1, for example, reaches only 366 + 5904 = 6270.
        if (e.x + e.w > width) width = e.x + e.w;
        // Kept apart from the width test, not chained to it with else, because one element can
        // extend both sides, as row 0 does: after the width it also sets the height to -30 + 5183
        // = 5153. Row 2 comes closest to that with 4212 + 827 = 5039.
        if (e.y + e.h > height) height = e.y + e.h;
    }
    // A degenerate table still gets a canvas that can be drawn and scaled.
    if (width < 1) width = 1000;
    // Each side falls back on its own, so a table with a usable width and no height keeps its
    // width and gets 600 here. As the running values start at 0 and only grow, below 1 can only
    // mean exactly 0: no visible row, or none that reaches past the origin on this axis. The
    // result is therefore at least 1 on both sides, which lets callers divide by it when they work
    // out a scale.
    if (height < 1) height = 600;
    // The braces fill DesignSize in the order its members are declared, width and then height.
    // Both are int32_t, so swapping them here or in the struct would compile without complaint;
    // the check on the constant below would catch it, as the two sides differ.
    return {width, height};
}

// Making the constant constexpr forces the loop to run in the compiler, so the 139 rows are not
// walked again at run time. It also means the value exists before any dynamic initialization, so
// other static objects may ask for the extent while they are being constructed. It has to stay
// below both the table and the function, since each must be fully defined before it can be used in
// a constant expression.
constexpr DesignSize kDesignExtent = ComputeDesignExtent();
// Turns any edit that changes the canvas size into a build failure, so it cannot happen unnoticed
// through a mistyped coordinate. Moves inside the present bounds pass: c_scheda_001, 1246 wide,
// could go as far right as x 6773, where its edge is exactly 8019, but x 6774 would give 8020 and
// stop the build. When a new size is intended, update these numbers together with the ones quoted
// in the header. The check says nothing about the position of inner elements or about rows left
// out, as long as the outer edges stay the same.
static_assert(kDesignExtent.width == 8019 && kDesignExtent.height == 5153);

}  // namespace

// The only way for other source files to get the size, because the constant has internal linkage
// and the header shows them the table's type but not its contents. It returns a small copy, so a
// caller may change its own without affecting anyone else, and with only constant data behind it
// the call can be made at any time and from any thread. Callers cannot use the result in a
// constant expression, since the function itself is not constexpr.
DesignSize DesignExtent() { return kDesignExtent; }

}  // namespace quillmark
