# SPDX-License-Identifier: MIT
# One page of the installed Windows documentation: a Markdown file as HTML
# (cmark-gfm, with tables, when CMARK names it; else the text itself,
# escaped, in a <pre>), its links to other pages of the set turned into
# links to their .html files.
#   cmake -DIN=file.md -DOUT=file.html -DTITLE=text [-DCMARK=cmark-gfm] -P doc_html.cmake
file(READ ${IN} text)
if(CMARK)
  execute_process(COMMAND ${CMARK} --extension table --extension autolink -t html ${IN}
    OUTPUT_VARIABLE body RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CMARK} failed on ${IN}")
  endif()
  # docs/cli.md, cli.md and ../README.md name pages of this one folder.
  string(REGEX REPLACE "href=\"\\.\\./([A-Za-z0-9_-]+\\.md)" "href=\"\\1" body "${body}")
  string(REGEX REPLACE "href=\"docs/([A-Za-z0-9_-]+\\.md)" "href=\"\\1" body "${body}")
  string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md" "href=\"\\1.html" body "${body}")
else()
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(body "<pre>${text}</pre>\n")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${TITLE}</title>
<style>
body { font-family: Segoe UI, sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
pre, code { font-family: Consolas, monospace; }
pre { background: #f4f4f4; padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; } th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
<p><a href=\"index.html\">orvin documentation</a></p>
${body}</body>
</html>
")
