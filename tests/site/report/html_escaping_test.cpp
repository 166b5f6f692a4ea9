// Text from the inputs reaches report.html as text, never as markup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/html_report.hpp"

namespace {

TEST(HtmlEscaping, TurnsMarkupIntoText) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"Sand & clay", "Sand &amp; clay"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a\" onload=\"x", "a&quot; onload=&quot;x"},
        {"it's", "it&#39;s"},
        {"line\nbreak\x01", "line break"},
        {"σ'v 100 kPa", "σ&#39;v 100 kPa"},
        {"&amp;", "&amp;amp;"},
    };
    for (const auto& c : cases) EXPECT_EQ(dampmatch_site::html_escaped(c.given), c.shown) << c.given;
}

TEST(HtmlEscaping, ThePageHoldsTheInputsNamesOnlyEscaped) {
    dampmatch_site::SiteResults run;
    run.method = "linear";
    run.profile_title = "<img src=x onerror=alert(1)>";
    run.motion_name = "record<1>.AT2";
    // A column of one sublayer and two samples, enough for every picture.
    run.surface = {0.01, std::make_shared<const std::vector<double>>(std::vector<double>{0, 0.1}), {0, 0.2}, {0, 0.01},
                   {0, 0.001}};
    run.spectra = {{0.1, 1}, {0.1, 0.1}, {0.2, 0.2}, {2, 2}};
    run.amplification = {{1, 2}, {2, 2}, {2, 2}, {1, 1}};
    run.transfer = {{1, 2}, {2, 2}, {}, {2, 2}};
    run.sublayers.push_back({});
    run.sublayers.back().thickness_m = run.sublayers.back().depth_m = 1;
    run.layers.push_back({});
    run.layers.back().name = "<b>clay</b>";
    run.warnings.push_back("profile.toml:3: warning: <i>odd</i>");
    const dampmatch_site::ReportPage page = dampmatch_site::report_page({run});
    for (const char* raw : {"<img", "<b>", "<i>", "record<1>"}) EXPECT_EQ(page.html.find(raw), std::string::npos) << raw;
    EXPECT_NE(page.html.find("&lt;b&gt;clay&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.html.find("<script"), std::string::npos);
    EXPECT_NE(page.html.find("<!--picture " + std::to_string(page.svg_scripts.size() - 1) + "-->"), std::string::npos);
}

}  // namespace
