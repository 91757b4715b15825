<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{board}}: QOR*ZAN DOOR</title>
<style>
body{margin:0;padding:1em;font-family:Georgia,serif;background:#101018;color:#e8e8f0}
main{max-width:34em;margin:0 auto}
a{color:#8cf}
table{width:100%;border-collapse:collapse;margin:1em 0}
caption{text-align:left;font-weight:bold;padding-bottom:.4em}
th,td{padding:.35em .5em;border-bottom:1px solid #334;text-align:left}
td.rank,th.rank,td.score,th.score{text-align:right}
td.name{overflow-wrap:anywhere}
footer{color:#99a;font-size:.85em}
</style>
</head>
<body>
<main>
<h1>{{board}}</h1>
<p>The QOR*ZAN DOOR's top ten until {{period_end}}. Call in and play!</p>
{{scores}}
<footer>Last period's best: {{previous_best}}. All-time high: {{all_time}}.
Updated {{updated}}.</footer>
</main>
</body>
</html>
