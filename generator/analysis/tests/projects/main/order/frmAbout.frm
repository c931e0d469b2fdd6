VERSION 5.00
Begin VB.Form frmAbout 
   Caption         =   "バージョン情報"
   ClientHeight    =   1800
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   4200
   Begin VB.CommandButton CM_Ok 
      Caption         =   "OK"
      Height          =   375
      Left            =   1560
      TabIndex        =   0
      Top             =   1200
      Width           =   1095
   End
End
Attribute VB_Name = "frmAbout"
Option Explicit
