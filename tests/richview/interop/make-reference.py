#!/usr/bin/env python3
"""Makes the interoperability reference set: two small documents (Czech and
Slovak) written as flat ODT, then converted by LibreOffice (RTF, DOCX then RTF,
ODT then RTF, PDF) and by pandoc (RTF from the DOCX). Run it by hand when the
documents change; the outputs are kept in this folder.

    python3 make-reference.py            # writes into the script's folder
"""
import base64
import os
import shutil
import subprocess
import struct
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

def png(width=40, height=20, rgb=(208, 32, 32)):
    """A plain-coloured PNG, made here so the script needs no image tool."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PNG = base64.b64encode(png()).decode()
JPEG = ("/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwgIyYnKSopGR8tMC0oMCUo"
        "KSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCj/wAARCAAUACgDASIAAhEB"
        "AxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAf/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFgEBAQEAAAAAAAAAAAAAAAAAAAUH/8QAFBEBAAAAAAAAAAAA"
        "AAAAAAAAAP/aAAwDAQACEQMRAD8AmADT0EAAAAAAAAAB/9k=")

TEXTS = {
    "cs": dict(
        lang="cs", country="CZ",
        title="Příliš žluťoučký kůň",
        intro="Úvodní odstavec s ",
        bold="tučným slovem", italic="kurzívou", dbl="dvojitým podtržením", caps="Kapitálky",
        soft=("roz", "dělení"), sup="m", sub="H", web="odkaz na web", inner="odkaz na záložku",
        before="Text před záložkou", after=" a text za ní.",
        lists="Seznamy", bullets=("První odrážka", "Vnořená odrážka", "Druhá odrážka"),
        numbers=("První bod", "Podbod", "Druhý bod"),
        table="Tabulka", hmerge="Sloučeno vodorovně", head="Záhlaví sloupce", vmerge="Sloučeno svisle",
        cells=("Buňka B2", "Buňka C2", "Buňka B3", "Buňka C3"),
        pictures="Obrázky PNG a JPEG:",
        note_text="Věta s poznámkou", and_endnote=" a vysvětlivkou", footnote="Poznámka pod čarou.", endnote="Vysvětlivka na konci.",
        exact="Řádkování přesně čtrnáct bodů.", atleast="Řádkování nejméně osmnáct bodů.",
        header="Záhlaví dokumentu", page=("Strana ", " z "), second="Druhá strana dokumentu.",
        paper=("21cm", "29.7cm"), margins=("2cm", "1.5cm", "2.5cm", "2cm")),
    "sk": dict(
        lang="sk", country="SK",
        title="Kŕdeľ ďatľov učí koňa žrať kôru",
        intro="Úvodný odsek so ",
        bold="zvýrazneným slovom", italic="kurzívou", dbl="dvojitým podčiarknutím", caps="Kapitálky",
        soft=("roz", "delenie"), sup="m", sub="H", web="odkaz na web", inner="odkaz na záložku",
        before="Text pred záložkou", after=" a text za ňou.",
        lists="Zoznamy", bullets=("Prvá odrážka", "Vnorená odrážka", "Druhá odrážka"),
        numbers=("Prvý bod", "Podbod", "Druhý bod"),
        table="Tabuľka", hmerge="Zlúčené vodorovne", head="Hlavička stĺpca", vmerge="Zlúčené zvisle",
        cells=("Bunka B2", "Bunka C2", "Bunka B3", "Bunka C3"),
        pictures="Obrázky PNG a JPEG:",
        note_text="Veta s poznámkou", and_endnote=" a vysvetlivkou", footnote="Poznámka pod čiarou.", endnote="Vysvetlivka na konci.",
        exact="Riadkovanie presne štrnásť bodov.", atleast="Riadkovanie najmenej osemnásť bodov.",
        header="Hlavička dokumentu", page=("Strana ", " z "), second="Druhá strana dokumentu.",
        paper=("14.8cm", "21cm"), margins=("1.8cm", "1.2cm", "2cm", "1.6cm")),
}

FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
 <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'"/>
</office:font-face-decls>
<office:styles>
 <style:default-style style:family="paragraph">
  <style:text-properties style:font-name="DejaVu Sans" fo:font-size="11pt" fo:language="{lang}" fo:country="{country}"/>
 </style:default-style>
 <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
 <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Standard" style:default-outline-level="1">
  <style:paragraph-properties fo:margin-top="0.4cm" fo:margin-bottom="0.2cm"/>
  <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Standard" style:default-outline-level="2">
  <style:paragraph-properties fo:margin-top="0.3cm" fo:margin-bottom="0.15cm"/>
  <style:text-properties fo:font-size="13pt" fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard">
  <style:text-properties fo:font-size="9pt"/>
 </style:style>
 <text:list-style style:name="Bullets">
  <text:list-level-style-bullet text:level="1" text:bullet-char="•">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
    <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.635cm" fo:text-indent="-0.635cm" fo:margin-left="0.635cm"/>
   </style:list-level-properties>
  </text:list-level-style-bullet>
  <text:list-level-style-bullet text:level="2" text:bullet-char="◦">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
    <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
   </style:list-level-properties>
  </text:list-level-style-bullet>
 </text:list-style>
 <text:list-style style:name="Numbers">
  <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
    <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.635cm" fo:text-indent="-0.635cm" fo:margin-left="0.635cm"/>
   </style:list-level-properties>
  </text:list-level-style-number>
  <text:list-level-style-number text:level="2" style:num-suffix=")" style:num-format="a">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
    <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
   </style:list-level-properties>
  </text:list-level-style-number>
 </text:list-style>
</office:styles>
<office:automatic-styles>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
 <style:style style:name="T3" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-type="double" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>
 <style:style style:name="T4" style:family="text"><style:text-properties fo:font-variant="small-caps"/></style:style>
 <style:style style:name="T5" style:family="text"><style:text-properties style:text-position="super 58%"/></style:style>
 <style:style style:name="T6" style:family="text"><style:text-properties style:text-position="sub 58%"/></style:style>
 <style:style style:name="P1" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties style:line-height-at-least="18pt"/></style:style>
 <style:style style:name="P2" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:line-height="14pt"/></style:style>
 <style:style style:name="P3" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:break-before="page"/></style:style>
 <style:style style:name="Tab" style:family="table"><style:table-properties style:width="15cm" table:align="left"/></style:style>
 <style:style style:name="Tab.A" style:family="table-column"><style:table-column-properties style:column-width="5cm"/></style:style>
 <style:style style:name="Tab.C" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/></style:style>
 <style:style style:name="Tab.R" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="2.25pt solid #ff0000"/></style:style>
 <style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="none" style:vertical-pos="top" style:vertical-rel="baseline"/></style:style>
 <style:page-layout style:name="pm1">
  <style:page-layout-properties fo:page-width="{pw}" fo:page-height="{ph}" fo:margin-left="{ml}" fo:margin-right="{mr}" fo:margin-top="{mt}" fo:margin-bottom="{mb}"/>
  <style:header-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-bottom="0.3cm"/></style:header-style>
  <style:footer-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-top="0.3cm"/></style:footer-style>
 </style:page-layout>
</office:automatic-styles>
<office:master-styles>
 <style:master-page style:name="Standard" style:page-layout-name="pm1">
  <style:header><text:p text:style-name="Standard">{header}</text:p></style:header>
  <style:footer><text:p text:style-name="Standard">{page0}<text:page-number text:select-page="current">1</text:page-number>{page1}<text:page-count>2</text:page-count></text:p></style:footer>
 </style:master-page>
</office:master-styles>
<office:body><office:text>
<text:h text:style-name="Heading_20_1" text:outline-level="1">{title}</text:h>
<text:p text:style-name="Standard">{intro}<text:span text:style-name="T1">{bold}</text:span>, <text:span text:style-name="T2">{italic}</text:span>, <text:span text:style-name="T3">{dbl}</text:span>, <text:span text:style-name="T4">{caps}</text:span>, {soft0}&#173;{soft1}, {sup}<text:span text:style-name="T5">2</text:span>, {sub}<text:span text:style-name="T6">2</text:span>O.</text:p>
<text:p text:style-name="Standard"><text:a xlink:type="simple" xlink:href="http://www.example.cz/stranka">{web}</text:a>, <text:a xlink:type="simple" xlink:href="#kotva">{inner}</text:a>.</text:p>
<text:p text:style-name="Standard">{before}<text:bookmark text:name="kotva"/>{after}</text:p>
<text:h text:style-name="Heading_20_2" text:outline-level="2">{lists}</text:h>
<text:list text:style-name="Bullets">
 <text:list-item><text:p text:style-name="Standard">{b0}</text:p>
  <text:list><text:list-item><text:p text:style-name="Standard">{b1}</text:p></text:list-item></text:list></text:list-item>
 <text:list-item><text:p text:style-name="Standard">{b2}</text:p></text:list-item>
</text:list>
<text:list text:style-name="Numbers">
 <text:list-item><text:p text:style-name="Standard">{n0}</text:p>
  <text:list><text:list-item><text:p text:style-name="Standard">{n1}</text:p></text:list-item></text:list></text:list-item>
 <text:list-item><text:p text:style-name="Standard">{n2}</text:p></text:list-item>
</text:list>
<text:h text:style-name="Heading_20_2" text:outline-level="2">{table}</text:h>
<table:table table:name="Tabulka1" table:style-name="Tab">
 <table:table-column table:style-name="Tab.A" table:number-columns-repeated="3"/>
 <table:table-row>
  <table:table-cell table:style-name="Tab.C" table:number-columns-spanned="2" office:value-type="string"><text:p>{hmerge}</text:p></table:table-cell>
  <table:covered-table-cell/>
  <table:table-cell table:style-name="Tab.C" office:value-type="string"><text:p>{head}</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell table:style-name="Tab.C" table:number-rows-spanned="2" office:value-type="string"><text:p>{vmerge}</text:p></table:table-cell>
  <table:table-cell table:style-name="Tab.R" office:value-type="string"><text:p>{c0}</text:p></table:table-cell>
  <table:table-cell table:style-name="Tab.C" office:value-type="string"><text:p>{c1}</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:covered-table-cell/>
  <table:table-cell table:style-name="Tab.C" office:value-type="string"><text:p>{c2}</text:p></table:table-cell>
  <table:table-cell table:style-name="Tab.C" office:value-type="string"><text:p>{c3}</text:p></table:table-cell>
 </table:table-row>
</table:table>
<text:p text:style-name="Standard">{pictures} <draw:frame draw:style-name="fr1" draw:name="Obr1" text:anchor-type="as-char" svg:width="1.06cm" svg:height="0.53cm"><draw:image><office:binary-data>{png}</office:binary-data></draw:image></draw:frame> <draw:frame draw:style-name="fr1" draw:name="Obr2" text:anchor-type="as-char" svg:width="1.06cm" svg:height="0.53cm"><draw:image><office:binary-data>{jpeg}</office:binary-data></draw:image></draw:frame></text:p>
<text:p text:style-name="Standard">{note_text}<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Footnote">{footnote}</text:p></text:note-body></text:note>{and_endnote}<text:note text:id="edn1" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p text:style-name="Footnote">{endnote}</text:p></text:note-body></text:note>.</text:p>
<text:p text:style-name="P2">{exact}</text:p>
<text:p text:style-name="P1">{atleast}</text:p>
<text:p text:style-name="P3">{second}</text:p>
</office:text></office:body>
</office:document>
"""


def fodt(t):
    return FODT.format(
        lang=t["lang"], country=t["country"], title=t["title"], intro=t["intro"], bold=t["bold"],
        italic=t["italic"], dbl=t["dbl"], caps=t["caps"], soft0=t["soft"][0], soft1=t["soft"][1],
        sup=t["sup"], sub=t["sub"], web=t["web"], inner=t["inner"], before=t["before"], after=t["after"],
        lists=t["lists"], b0=t["bullets"][0], b1=t["bullets"][1], b2=t["bullets"][2],
        n0=t["numbers"][0], n1=t["numbers"][1], n2=t["numbers"][2], table=t["table"], hmerge=t["hmerge"],
        head=t["head"], vmerge=t["vmerge"], c0=t["cells"][0], c1=t["cells"][1], c2=t["cells"][2],
        c3=t["cells"][3], pictures=t["pictures"], png=PNG, jpeg=JPEG, note_text=t["note_text"], and_endnote=t["and_endnote"],
        footnote=t["footnote"], endnote=t["endnote"], exact=t["exact"], atleast=t["atleast"],
        header=t["header"], page0=t["page"][0], page1=t["page"][1], second=t["second"],
        pw=t["paper"][0], ph=t["paper"][1], ml=t["margins"][0], mr=t["margins"][1], mt=t["margins"][2],
        mb=t["margins"][3])


def soffice(profile, fmt, src, outdir):
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", fmt,
                    "--outdir", outdir] + src, check=True, stdout=subprocess.DEVNULL)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as tmp:
        profile = os.path.join(tmp, "profile")
        names = []
        for name, t in TEXTS.items():
            with open(os.path.join(out, name + ".fodt"), "w", encoding="utf-8") as f:
                f.write(fodt(t))
            names.append(os.path.join(out, name + ".fodt"))
        for fmt in ("rtf", "docx", "odt", "pdf"):
            soffice(profile, fmt, names, tmp)
        for name in TEXTS:
            shutil.copy(os.path.join(tmp, name + ".rtf"), os.path.join(out, name + "-lo.rtf"))
            shutil.copy(os.path.join(tmp, name + ".pdf"), os.path.join(out, name + "-lo.pdf"))
        # The same documents read back by LibreOffice from DOCX and ODT, then written as RTF.
        for ext in ("docx", "odt"):
            step = os.path.join(tmp, ext)
            os.mkdir(step)
            soffice(profile, "rtf", [os.path.join(tmp, n + "." + ext) for n in TEXTS], step)
            for name in TEXTS:
                shutil.copy(os.path.join(step, name + ".rtf"), os.path.join(out, name + "-" + ext + ".rtf"))
        for name in TEXTS:
            subprocess.run(["pandoc", "-s", "-f", "docx", "-t", "rtf", "-o", os.path.join(out, name + "-pandoc.rtf"),
                            os.path.join(tmp, name + ".docx")], check=True)


if __name__ == "__main__":
    main()
